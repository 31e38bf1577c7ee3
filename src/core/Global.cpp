/*
 * Supplies the lookup tables behind Global and fills its configuration values and device flags.
 * The colour, scale and goal tables are written out, while the level table is computed by a helper
 * when the program's statics are set up. Init runs the rest once: it loads the JSON text, has
 * ReadConfig copy tokens, addresses and developer identifiers into the static members, then
 * compares the device with those identifiers to set debug mode. That order matters, because the
 * identifiers come from the file. Bad or missing entries become empty values plus a logged
 * warning.
 */
#include "core/Global.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Resources.h"

using engine::Color;
using engine::Vec3;

namespace {
constexpr Color C(int r, int g, int b) {
    return Color::Bytes(r, g, b);
}
constexpr Vec3 kOne{1, 1, 1};

// Stage 3 of levels 1-40.
constexpr std::array<int, 40> kThirdStage{50, 54, 57, 52, 60, 51, 70, 53, 52, 61, 50, 66, 57, 71,
                                          52, 51, 62, 53, 52, 67, 50, 58, 54, 52, 63, 51, 70, 53,
                                          52, 64, 50, 68, 59, 71, 52, 51, 65, 53, 52, 69};

// Row r - 1 holds the stage ids of level r, in three bands. Levels 1-40 pair r with r + 8 and take
// the third from kThirdStage, so level 1 is {1, 9, 50}. Levels 41-49 give {80, 90, 55} to {88, 98,
// 55}. Levels 50-58 reuse those stages with the first two swapped, so level 50 is {90, 80, 55}.
// Changing the 40 also means resizing kThirdStage, which is indexed up to that bound.
std::array<std::array<int, 3>, Global::StageRows> StageGrid() {
    std::array<std::array<int, 3>, Global::StageRows> g{};
    for (int r = 1; r <= Global::StageRows; ++r) {
        if (r <= 40)
            g[r - 1] = {r, r + 8, kThirdStage[r - 1]};
        else if (r <= 49)
            g[r - 1] = {r + 39, r + 49, 55};
        else
            g[r - 1] = {r + 40, r + 30, 55};
    }
    return g;
}

// Collects the string entries under `key`; a missing key or a non-array gives an empty list. Other
// entries are skipped without a placeholder, so later ones move up: ["a", 5, "b"] becomes {"a",
// "b"}.
std::vector<std::string> Strings(const nlohmann::json& j, const char* key) {
    std::vector<std::string> out;
    // The contains test must come first, since operator[] on a const JSON object requires the key
    // to exist.
    if (!j.contains(key) || !j[key].is_array()) return out;
    for (const auto& v : j[key])
        if (v.is_string()) out.push_back(v.get<std::string>());
    return out;
}

// A text entry; anything else (missing, a number) reads as empty.
std::string Text(const nlohmann::json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}
}  // namespace

// Only entries 1, 2 and 4 shrink the ball; entry 2 also flattens it, with 0.6 in y against 0.83 in
// x and z.
const std::array<Vec3, 17> Global::ballScaleFact{kOne,
                                                 Vec3{0.73f, 0.73f, 0.73f},
                                                 Vec3{0.83f, 0.6f, 0.83f},
                                                 kOne,
                                                 Vec3{0.73f, 0.73f, 0.73f},
                                                 kOne,
                                                 kOne,
                                                 kOne,
                                                 kOne,
                                                 kOne,
                                                 kOne,
                                                 kOne,
                                                 kOne,
                                                 kOne,
                                                 kOne,
                                                 kOne,
                                                 kOne};

const Color Global::challengeRoadColor = C(0, 160, 15);
// In these fixed-size arrays, too many entries fail to compile, but too few leave
// default-constructed ones at the end without an error, so change the size here and in the header
// together with the list.
const std::array<Color, 25> Global::roadColors{
    C(65, 135, 71),  C(40, 26, 109),  C(215, 100, 30), C(31, 71, 204),  C(131, 34, 50),
    C(57, 176, 122), C(57, 86, 177),  C(172, 57, 176), C(102, 0, 197),  C(1, 118, 197),
    C(42, 129, 122), C(70, 49, 150),  C(84, 23, 31),   C(48, 86, 149),  C(125, 43, 130),
    C(25, 228, 242), C(135, 26, 243), C(24, 223, 104), C(242, 201, 25), C(115, 77, 58),
    C(74, 0, 141),   C(121, 0, 141),  C(0, 66, 140),   C(142, 0, 74),   C(239, 159, 36)};
const std::array<Color, 25> Global::shoulderColors{
    C(205, 226, 243), C(205, 226, 243), C(205, 226, 243), C(205, 226, 243), C(205, 226, 243),
    C(62, 99, 82),    C(55, 54, 96),    C(95, 54, 86),    C(74, 0, 141),    C(0, 72, 120),
    C(20, 75, 70),    C(173, 240, 248), C(53, 49, 50),    C(159, 247, 209), C(55, 54, 96),
    C(67, 247, 42),   C(66, 189, 231),  C(251, 209, 99),  C(251, 42, 117),  C(242, 201, 25),
    C(170, 86, 244),  C(223, 86, 244),  C(86, 160, 246),  C(245, 86, 170),  C(125, 87, 64)};
const std::array<Color, 6> Global::propellerColors{C(0, 102, 255), C(255, 156, 0), C(255, 255, 255),
                                                   C(255, 0, 192), C(247, 0, 255), C(216, 255, 0)};
const std::array<Color, 6> Global::droneColors{C(255, 255, 10), C(247, 0, 255), C(255, 0, 0),
                                               C(0, 120, 255),  C(0, 255, 138), C(128, 0, 255)};
const std::array<Color, 5> Global::cityColors{C(180, 180, 180), C(105, 176, 255), C(180, 100, 180),
                                              C(100, 100, 100), C(180, 255, 180)};
const std::array<Color, 5> Global::oceanColors{};
const std::array<Color, 6> Global::ballColors{C(255, 0, 0),   C(197, 0, 255), C(0, 74, 255),
                                              C(0, 180, 160), C(0, 210, 14),  C(255, 222, 0)};
const std::array<Color, 17> Global::sweeperColors{
    C(221, 68, 248), C(68, 233, 248), C(71, 64, 238),   C(255, 165, 61),  C(140, 68, 248),  C(130, 130, 130),
    C(153, 235, 81), C(81, 153, 235), C(255, 61, 142),  C(255, 55, 85),   C(255, 255, 255), C(255, 137, 62),
    C(215, 16, 20),  C(150, 216, 58), C(255, 255, 255), C(106, 110, 112), C(60, 61, 59)};
const std::array<Color, 9> Global::ballSkinColors{C(0, 0, 0),       C(255, 100, 255), C(60, 60, 60),
                                                  C(255, 255, 0),   C(0, 255, 0),     C(162, 113, 244),
                                                  C(125, 250, 255), C(255, 0, 0),     C(255, 255, 255)};
const std::array<Color, 3> Global::vipRoadColors{C(50, 50, 50), C(215, 215, 215), C(139, 142, 149)};
const std::array<Color, 3> Global::vipShoulderColors{C(80, 80, 80), C(225, 225, 225), C(225, 225, 225)};

// Stage id 13, for example, reads index 12 and gets a goal of 250.
const std::array<int, 26> Global::challengeGoals{100, 60,  80,  200, 80, 100, 90,  60, 80,
                                                 100, 120, 120, 250, 50, 250, 100, 80, 140,
                                                 200, 300, 50,  60,  60, 60,  60,  60};
const std::array<int, 10> Global::wideGoals{100, 200, 100, 200, 100, 100, 100, 100, 100, 100};
// May be filled during dynamic initialisation, so static initialisers in other source files must
// not rely on it.
const std::array<std::array<int, 3>, Global::StageRows> Global::stages = StageGrid();

// Returns false only when the text does not parse to a JSON object, and then leaves the earlier
// values untouched. A true result can still carry a message in *error about the attribution data.
// Because *error is not cleared on success, pass a valid pointer to an empty string.
bool Global::ReadConfig(const std::string& jsonText, std::string* error) {
    // With exceptions turned off, a syntax error yields a discarded value, which also fails the
    // is_object test below.
    nlohmann::json j = nlohmann::json::parse(jsonText, nullptr, false);
    if (!j.is_object()) {
        *error = "not a JSON object";
        return false;
    }
    // A wrong-typed "attribution" entry reads as absent: no tokens, said in *error.
    static const nlohmann::json kNoAttribution = nlohmann::json::object();
    // An absent entry counts as usable here and ends up in the token count message as 0 found;
    // only an entry of the wrong type gets the other message.
    auto attIt = j.find("attribution");
    const bool attUsable = attIt == j.end() || attIt->is_object();
    const nlohmann::json& att = attIt != j.end() && attIt->is_object() ? *attIt : kNoAttribution;
    AttributionSdkKey = Text(att, "appToken");
    std::vector<std::string> tokens = Strings(att, "eventTokens");
    // Writes every slot, so a short list leaves no token from an earlier read; surplus tokens are
    // dropped.
    for (size_t i = 0; i < attributionToken.size(); ++i)
        attributionToken[i] = i < tokens.size() ? tokens[i] : "";
    IosUrl = Text(j, "storeUrl");
    PrivacyUrl = Text(j, "privacyUrl");
    developerDevices = Strings(j, "developerDevices");
    if (!attUsable)
        *error = "\"attribution\" is not an object; the attribution tokens are empty";
    else if (tokens.size() != attributionToken.size())
        *error = "expected " + std::to_string(attributionToken.size()) + " attribution event tokens, found " +
                 std::to_string(tokens.size());
    return true;
}

bool Global::IsDeveloperDevice(const std::string& deviceId, const std::string& os, bool macRule) {
    // An empty identifier has to be skipped because find("") succeeds at position 0 and would
    // match every device.
    for (const std::string& id : developerDevices)
        if (!id.empty() && deviceId.find(id) != std::string::npos) return true;
    return macRule && os.find("Mac OS") != std::string::npos;
}

void Global::Init() {
    if (initialised) return;
    // Set before loading, so a failed read is not tried again by a later call.
    initialised = true;
    chinese = engine::Device::Language() == "ChineseSimplified";
    std::string error;
    if (auto text = engine::Resources::LoadText("config/game", {".json"})) {
        // Both tests are needed: false means nothing was read, while true with a message means the
        // values were read but the attribution part is incomplete.
        if (!ReadConfig(*text, &error) || !error.empty()) engine::LogWarn("config/game.json: " + error);
    } else {
        engine::LogWarn(
            "config/game.json is missing: the attribution tokens and the store address are empty");
    }
#ifdef ROADSCOOP_DEVELOPER_BUILD
    constexpr bool macRule = true;
#else
    constexpr bool macRule = false;
#endif
    // Must follow ReadConfig, which fills developerDevices. Including forcedDeveloper keeps an
    // earlier ForceDeveloper call from being overwritten here.
    debug = forcedDeveloper ||
            IsDeveloperDevice(engine::Device::Identifier(), engine::Device::OperatingSystem(), macRule);
    videoUser = false;
}

// Sets two flags so that call order does not matter: debug takes effect at once, and
// forcedDeveloper survives the assignment in a later Init.
void Global::ForceDeveloper() {
    forcedDeveloper = true;
    debug = true;
}
