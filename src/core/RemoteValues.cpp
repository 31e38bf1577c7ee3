/*
 * Holds the tunable game values and the level order, starting from built-in defaults and
 * overlaying what a Source supplies. The constructor splits the default orders first, then Load
 * asks the source for each value, offering the current one as the fallback. Afterwards Entry finds
 * the text for a level position, and GetLevelType and GetLevelId decode its letter and number. The
 * values are logged only if Global::debug is already set when Load runs.
 */
#include "core/RemoteValues.h"

#include <cstdlib>

#include "core/Logger.h"
#include "services/RemoteConfig.h"

namespace {
// The remote-config client's values.
RemoteValues::Source ClientSource() {
    RemoteConfig& rc = RemoteConfig::GetInstance();
    // The functions hold a reference to the client, not a copy, so each call asks the client
    // itself.
    return {[&rc](const std::string& k, bool d) { return rc.GetBool(k, d); },
            [&rc](const std::string& k, int d) { return rc.GetInt(k, d); },
            [&rc](const std::string& k, float d) { return rc.GetFloat(k, d); },
            [&rc](const std::string& k, const std::string& d) { return rc.Get(k, d); }};
}

std::string Join(const std::vector<std::string>& parts) {
    std::string out;
    for (size_t i = 0; i < parts.size(); ++i) out += (i ? "," : "") + parts[i];
    return out;
}

bool IsKindLetter(char c) {
    return c == 'B' || c == 'C' || c == 'W' || c == 'X';
}

// The decimal number at the start of `text`; 0 when there is none (an entry outside the grammar).
int Number(const std::string& text) {
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}
}  // namespace

// Keeps empty parts, so "B1,,7" gives {"B1", "", "7"} and empty text gives one empty part;
// positions therefore match the commas.
std::vector<std::string> RemoteValues::Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        // For the last part `comma` is npos, and substr cuts the oversized length at the end of
        // the text.
        parts.push_back(text.substr(start, comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

RemoteValues::RemoteValues() : RemoteValues(ClientSource()) {}

RemoteValues::RemoteValues(const Source& source)
    : levelOrder(Split(DefaultLevelOrder)), standartOrder(Split(DefaultStandartOrder)) {
    Load(source);
}

void RemoteValues::Load(const Source& s) {
    // A Source may leave functions unset; the default is then used.
    auto b = [&](const char* key, bool def) { return s.GetBool ? s.GetBool(key, def) : def; };
    auto i = [&](const char* key, int def) { return s.GetInt ? s.GetInt(key, def) : def; };
    auto f = [&](const char* key, float def) { return s.GetFloat ? s.GetFloat(key, def) : def; };
    autoDifficulty = b("autoDifficulty", autoDifficulty);
    successCount = i("successCount", successCount);
    failCount = i("failCount", failCount);
    sweeperSpeed = f("sweeperSpeed", sweeperSpeed);
    sweeperThrust = f("sweeperThrust", sweeperThrust);
    movingCamera = b("movingCamera", movingCamera);
    kickBalls = b("kickBalls", kickBalls);

    rampEndingWithTap = b("rampEndingWithTap", rampEndingWithTap);
    // Tap wins over power, and either one rules out the happy ending. With both on, rampEnding and
    // rampEndingWithTap are true while rampEndingWithPower and happyEnding are false.
    bool power = b("rampEndingWithPower", rampEndingWithPower);
    rampEnding = rampEndingWithTap || power;
    rampEndingWithPower = power && !rampEndingWithTap;
    happyEnding = !rampEnding && b("happyEnding", happyEnding);

    std::string order = Join(levelOrder);
    if (s.GetString) order = s.GetString("levelOrder", order);
    levelOrder = Split(order);

    Logger::Log("********** REMOTE VALUES **********");
    Logger::Log("autoDifficulty: " + std::string(autoDifficulty ? "true" : "false"));
    Logger::Log("successCount: " + std::to_string(successCount));
    Logger::Log("failCount: " + std::to_string(failCount));
    Logger::Log("sweeperSpeed: " + std::to_string(sweeperSpeed));
    Logger::Log("sweeperThrust: " + std::to_string(sweeperThrust));
    Logger::Log("movingCamera: " + std::string(movingCamera ? "true" : "false"));
    Logger::Log("kickBalls: " + std::string(kickBalls ? "true" : "false"));
    Logger::Log("happyEnding: " + std::string(happyEnding ? "true" : "false"));
    Logger::Log("rampEnding: " + std::string(rampEnding ? "true" : "false"));
    Logger::Log("rampEndingWithTap: " + std::string(rampEndingWithTap ? "true" : "false"));
    Logger::Log("rampEndingWithPower: " + std::string(rampEndingWithPower ? "true" : "false"));
    Logger::Log("levelOrder: " + Join(levelOrder));
    Logger::Log("***********************************");
}

// Past the end of levelOrder the same index continues in standartOrder, without starting again at
// 0: with 50 entries in levelOrder, id 50 reads standartOrder[50]. The pointer refers into those
// vectors, so do not keep it across a Load.
const std::string* RemoteValues::Entry(int id) const {
    if (id < 0) return nullptr;
    if (size_t(id) < levelOrder.size()) return &levelOrder[size_t(id)];
    if (size_t(id) < standartOrder.size()) return &standartOrder[size_t(id)];
    return nullptr;
}

// Type 0 covers plain numbers, unknown letters, empty entries and positions outside both orders.
// The letters here must match IsKindLetter, or GetLevelId would not strip them.
int RemoteValues::GetLevelType(int id) const {
    const std::string* e = Entry(id);
    if (!e || e->empty()) return 0;
    switch ((*e)[0]) {
        case 'B':
            return 1;
        case 'C':
            return 2;
        case 'W':
            return 3;
        case 'X':
            return 4;
        default:
            return 0;
    }
}

// "C12" gives 12 and "17" gives 17. Only a position with no entry gives -1; an empty or unreadable
// entry gives 0.
int RemoteValues::GetLevelId(int id) const {
    const std::string* e = Entry(id);
    if (!e) return -1;
    if (!e->empty() && IsKindLetter((*e)[0])) return Number(e->substr(1));
    return Number(*e);
}
