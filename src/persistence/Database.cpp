#include "persistence/Database.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "core/EngineConfig.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/core/Log.h"
#include "engine/platform/PrefStore.h"
#include "engine/platform/Storage.h"
#include "engine/serial/nrbf/Nrbf.h"

namespace {

using nrbf::BoolArray;
using nrbf::IntArray;
using nrbf::Map;
using nrbf::MapPtr;
using nrbf::Value;

// Save-file text (class names, paths) can hold line breaks; a log line must stay one line.
std::string OneLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
void Log(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    std::va_list again;
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    engine::LogWarn("database: " + OneLine(text));
}

// The kind of a stored value, as a log line names it.
const char* KindName(const Value& v) {
    static const char* const names[] = {"null",         "a 32-bit integer", "a 64-bit integer", "a Boolean",
                                        "a string",     "a Boolean array",  "an integer array", "a map",
                                        "an enum value"};
    return names[v.v.index()];
}

std::string KeyText(const nrbf::Key& key) {
    if (const auto* s = std::get_if<std::string>(&key)) return *s;
    return "mission kind " + std::to_string(std::get<nrbf::EnumValue>(key).value);
}

void LogWrongKind(const char* record, const nrbf::Key& key, const Value& stored, const char* taken) {
    Log("%s%s\"%s\" holds %s; using %s", record, *record ? " " : "", KeyText(key).c_str(), KindName(stored),
        taken);
}

// True when `have` can stand where `want` is expected: the same kind, and a real object for the
// shared kinds.
bool SameKind(const Value& have, const Value& want) {
    if (have.v.index() != want.v.index()) return false;
    if (auto m = have.As<MapPtr>()) return *m != nullptr;
    if (auto b = have.As<BoolArray>()) return *b != nullptr;
    if (auto i = have.As<IntArray>()) return *i != nullptr;
    return true;
}

const Value* Stored(const Map* root, const char* key) {
    return root ? root->Find(std::string(key)) : nullptr;
}

// A stored record under `key` of the root: the map when it is one, else null (another kind is logged).
MapPtr StoredRecord(const Value* stored, const char* key) {
    if (!stored) return nullptr;
    if (auto m = stored->As<MapPtr>(); m && *m) return *m;
    LogWrongKind("", std::string(key), *stored, "the defaults");
    return nullptr;
}

// Adds every default key that the stored record lacks; a key stored with another kind than its
// default takes the default. Keys the defaults do not know stay as they are.
void AddMissing(Map& stored, const Map& defaults, const char* record) {
    for (const auto& [key, value] : defaults.entries) {
        Value* have = stored.Find(key);
        if (!have) {
            stored.entries.emplace_back(key, value);
        } else if (!SameKind(*have, value)) {
            LogWrongKind(record, key, *have, "the default");
            *have = value;
        }
    }
}

// The stored record when there is one (brought up to date with the defaults), else the defaults.
MapPtr Record(const Value* stored, const char* key, MapPtr defaults) {
    MapPtr record = StoredRecord(stored, key);
    if (!record) return defaults;
    AddMissing(*record, *defaults, key);
    return record;
}

BoolArray Marks(size_t count, std::initializer_list<int> set) {
    auto marks = std::make_shared<std::vector<bool>>(count, false);
    for (int i : set) (*marks)[static_cast<size_t>(i)] = true;
    return marks;
}

// A stored Boolean array of at least `count` entries stays as stored. A shorter one is copied into
// `count` entries (the rest false) and then the `widenSet` entries are set. Absent or of another
// kind: `defaults`.
BoolArray Items(const Value* stored, const char* key, BoolArray defaults,
                std::initializer_list<int> widenSet) {
    if (!stored) return defaults;
    const BoolArray* array = stored->As<BoolArray>();
    if (!array || !*array) {
        LogWrongKind("", std::string(key), *stored, "the defaults");
        return defaults;
    }
    const size_t count = defaults->size();
    if ((*array)->size() >= count) return *array;
    BoolArray wide = Marks(count, {});
    std::copy((*array)->begin(), (*array)->end(), wide->begin());
    for (int i : widenSet) (*wide)[static_cast<size_t>(i)] = true;
    return wide;
}

int32_t ReadInt(const Map& root, const char* key, int32_t missing) {
    const Value* v = root.Find(std::string(key));
    if (!v) return missing;
    if (auto i = v->As<int32_t>()) return *i;
    if (auto l = v->As<int64_t>();
        l && *l >= std::numeric_limits<int32_t>::min() && *l <= std::numeric_limits<int32_t>::max())
        return static_cast<int32_t>(*l);
    LogWrongKind("", std::string(key), *v, "the default");
    return missing;
}

int64_t ReadInt64(const Map& root, const char* key, int64_t missing) {
    const Value* v = root.Find(std::string(key));
    if (!v) return missing;
    if (auto l = v->As<int64_t>()) return *l;
    if (auto i = v->As<int32_t>()) return *i;
    LogWrongKind("", std::string(key), *v, "the default");
    return missing;
}

// Reads and decodes a save file; null with the reason in `*error` when it cannot be used.
nrbf::MapPtr ReadSaveFile(const std::string& path, std::string* error) {
    std::string readError;
    std::optional<std::vector<uint8_t>> bytes = engine::ReadFile(path, nrbf::kMaxFileSize, &readError);
    if (!bytes) {
        *error = readError.empty() ? std::string("is missing") : "cannot be read: " + readError;
        return nullptr;
    }
    nrbf::ReadResult result = nrbf::Read(bytes->data(), bytes->size());
    if (!result.root) *error = result.error.empty() ? std::string("holds no map") : result.error;
    return result.root;
}

// What is wrong with the values that every save the game has ever written holds: a file without
// them (or with another kind in their place) has been damaged, even when it still decodes. Empty
// for a sound file.
std::string Damage(const Map& root) {
    std::string damage;
    auto note = [&](const char* key, const char* what) {
        damage += (damage.empty() ? "" : ", ") + std::string("\"") + key + "\" " + what;
    };
    for (const char* key : {"level", "score"}) {
        const Value* v = root.Find(std::string(key));
        const int64_t* wide = v ? v->As<int64_t>() : nullptr;
        if (!v)
            note(key, "is missing");
        else if (!v->Is<int32_t>() && !(wide && *wide >= std::numeric_limits<int32_t>::min() &&
                                        *wide <= std::numeric_limits<int32_t>::max()))
            note(key, "is not an integer");
    }
    const Value* skins = root.Find(std::string("skins"));
    const BoolArray* owned = skins ? skins->As<BoolArray>() : nullptr;
    if (!skins)
        note("skins", "is missing");
    else if (!owned || !*owned)
        note("skins", "is not a Boolean array");
    return damage;
}

}  // namespace

Database::Database(GameManager* game) : Database(game, engine::DataDir(), &engine::Prefs()) {}

Database::Database(GameManager* game, std::string dataDir, engine::PrefStore* prefs)
    : game(game),
      prefs(prefs),
      clock([] { return static_cast<int64_t>(std::time(nullptr)); }),
      appVersion(engine::AppVersion()),
      path(std::move(dataDir) + "/" + Global::DbFile) {
    UseGameSaveFormat();
}

nrbf::EnumValue Database::MissionKey(int32_t kind) {
    return nrbf::EnumValue{kind, nrbf::DefaultEnumType()};
}

int Database::Today() const {
    std::time_t now = static_cast<std::time_t>(clock());
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_mday;
}

// ---- Preferences

namespace {
struct Pref {
    const char* key;
    bool GameManager::*field;
    bool defaultValue;
};
constexpr Pref kPrefs[] = {
    {Global::PrefHaptic, &GameManager::haptic, true},
    {Global::PrefSound, &GameManager::sound, true},
    {Global::PrefLowpoly, &GameManager::lowpoly, false},
};
}  // namespace

void Database::LoadPrefs() {
    for (const Pref& pref : kPrefs) {
        if (prefs->HasKey(pref.key)) {
            game->*pref.field = prefs->GetInt(pref.key) == 1;
        } else {
            prefs->SetInt(pref.key, pref.defaultValue ? 1 : 0);
            prefs->Save();
            game->*pref.field = pref.defaultValue;
        }
    }
}

void Database::SavePrefs() {
    for (const Pref& pref : kPrefs) prefs->SetInt(pref.key, game->*pref.field ? 1 : 0);
    prefs->Save();
}

// ---- Save file

bool Database::Save() {
    if (!ready) {
        Log("save skipped: nothing has been loaded yet");
        return false;
    }
    if (keepInPlace) {
        if (!keepInPlaceSaid) Log("save skipped: the unreadable save file %s is kept as it is", path.c_str());
        keepInPlaceSaid = true;
        return false;
    }
    Map root;
    root.entries.reserve(21);
    auto add = [&root](const char* key, Value value) {
        root.entries.emplace_back(std::string(key), std::move(value));
    };
    add("level", game->level);
    add("score", game->score);
    add("key", game->key);
    add("keyLevel", game->keyLevel);
    add("skins", game->skins);
    add("skin", game->skin);
    add("sweeperId", game->sweeperId);
    add("levelSkin", game->levelSkin);
    add("ballSkin", game->ballSkin);
    add("version", game->version);
    add("challengeUnloked", game->challengeUnlocked);
    add("challengeCompleted", game->challengeCompleted);
    add("installDate", game->installDate);
    add("tip", game->tip);
    add("mission", game->mission);
    add("crm", game->crm);
    add("unlocked", game->unlocked);
    add("vip", game->vip);
    add("vipGiftDate", game->vipGiftDate);
    add("vipGiftCount", game->vipGiftCount);
    add("lang", game->selectedLang ? Value(*game->selectedLang) : Value(nrbf::Null{}));

    std::string error;
    std::vector<uint8_t> bytes = nrbf::Write(root);
    if (writtenStamp.exists && bytes == written && engine::StampOf(path) == writtenStamp) return true;
    if (engine::WriteFileAtomic(path, bytes, &error)) {
        written = std::move(bytes);
        writtenStamp = engine::StampOf(path);
        return true;
    }
    Log("cannot save: %s", error.c_str());
    return false;
}

void Database::Create() {
    game->level = 1;
    game->score = 0;
    game->skin = 8;
    game->sweeperId = 0;
    game->levelSkin = 0;
    game->ballSkin = 8;
    game->key = 0;
    game->keyLevel = 0;
    game->version = appVersion;
    game->challengeUnlocked = Marks(Global::ChallengeDayCount, {0});
    game->challengeCompleted = Marks(Global::ChallengeDayCount, {});
    game->installDate = clock();
    game->vipGiftDate = 0;
    game->vipGiftCount = 0;
    GetSkin(nullptr);
    GetMission(nullptr);
    GetTip(nullptr);
    GetCRM(nullptr);
    GetUnlocked(nullptr);
    GetVip(nullptr);
    ready = true;
    Save();
}

void Database::Load() {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file(path);
    // Temporary files of a write that was cut short; nothing else writes the save while loading.
    for (const auto& entry : fs::directory_iterator(file.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(Global::DbFile, 0) == 0 && name.find(".tmp-") != std::string::npos)
            fs::remove(entry.path(), ec);
    }
    ec.clear();
    const bool exists = fs::symlink_status(file, ec).type() != fs::file_type::not_found;
    std::string backupError;
    MapPtr backup;
    std::string backupDamage;
    auto readBackup = [&] {
        backup = ReadSaveFile(BackupPath(), &backupError);
        if (backup) backupDamage = Damage(*backup);
    };

    if (!exists) {
        // A save that vanished (deleted by hand, lost by a tool) while its backup is sound.
        readBackup();
        if (!backup) {
            if (fs::symlink_status(BackupPath(), ec).type() != fs::file_type::not_found)
                Log("save file %s is missing and its backup %s cannot be used (%s); starting as a new player",
                    path.c_str(), BackupPath().c_str(), backupError.c_str());
            Create();  // otherwise a first start
            return;
        }
        Log("save file %s is missing; restored the backup %s%s", path.c_str(), BackupPath().c_str(),
            backupDamage.empty() ? "" : (" (damaged: " + backupDamage + ")").c_str());
        Finish(*backup);
        return;
    }

    std::string error;
    MapPtr root = ReadSaveFile(path, &error);
    const std::string damage = root ? Damage(*root) : std::string();
    if (root && damage.empty()) {
        ApplyRoot(*root);
        std::string snapshotError;
        if (!engine::SnapshotFile(path, BackupPath(), &snapshotError))
            Log("cannot keep a backup: %s", snapshotError.c_str());
        Finish();
        return;
    }

    // Unreadable or damaged: the file is kept aside and never becomes the backup.
    const std::string problem = root ? "is damaged (" + damage + ")" : "is unreadable (" + error + ")";
    const std::string moved = MoveAside();
    readBackup();
    if (backup && backupDamage.empty()) {
        Log("save file %s %s: %s; restored the backup %s", path.c_str(), problem.c_str(), moved.c_str(),
            BackupPath().c_str());
        Finish(*backup);
    } else if (root) {
        // Nothing better: what the damaged file still holds beats a new player.
        Log("save file %s %s: %s; no usable backup (%s), loaded what it holds", path.c_str(), problem.c_str(),
            moved.c_str(), backup ? ("damaged: " + backupDamage).c_str() : backupError.c_str());
        Finish(*root);
    } else if (backup) {
        Log("save file %s %s: %s; restored the damaged backup %s (%s)", path.c_str(), problem.c_str(),
            moved.c_str(), BackupPath().c_str(), backupDamage.c_str());
        Finish(*backup);
    } else {
        Log("save file %s %s: %s; no usable backup (%s), starting as a new player", path.c_str(),
            problem.c_str(), moved.c_str(), backupError.c_str());
        Create();
    }
}

void Database::Finish(const Map& root) {
    ApplyRoot(root);
    Finish();
}

void Database::Finish() {
    ready = true;
    Save();
}

std::string Database::MoveAside() {
    std::string target = path + ".broken-" + std::to_string(clock());
    std::error_code ec;
    for (int n = 1; std::filesystem::exists(target, ec); ++n)
        target = path + ".broken-" + std::to_string(clock()) + "-" + std::to_string(n);
    std::filesystem::rename(path, target, ec);
    if (!ec) return "moved to " + target;
    // Where it cannot be renamed, a copy keeps its bytes; failing that the file stays where it is and
    // this run writes nothing over it.
    std::string why = ec.message();
    std::string copyError;
    std::optional<std::vector<uint8_t>> bytes = engine::ReadFile(path, engine::kReadLimit, &copyError);
    if (bytes && engine::WriteFileAtomic(target, *bytes, &copyError)) return "copied to " + target;
    keepInPlace = true;
    return "cannot be moved aside (" + why + ") nor copied (" + copyError + "), so it is not saved over";
}

void Database::ApplyRoot(const Map& root) {
    game->level = ReadInt(root, "level", 1);
    game->score = ReadInt(root, "score", 0);
    game->key = ReadInt(root, "key", 0);
    game->keyLevel = ReadInt(root, "keyLevel", 0);
    game->skin = ReadInt(root, "skin", 8);
    game->sweeperId = ReadInt(root, "sweeperId", 0);
    game->levelSkin = ReadInt(root, "levelSkin", 0);
    game->ballSkin = ReadInt(root, "ballSkin", 8);

    game->version = appVersion;
    if (const Value* v = root.Find(std::string("version"))) {
        if (auto s = v->As<std::string>())
            game->version = *s;
        else
            LogWrongKind("", std::string("version"), *v, "the running version");
    }
    game->installDate = ReadInt64(root, "installDate", clock());
    game->vipGiftDate = ReadInt64(root, "vipGiftDate", 0);
    game->vipGiftCount = ReadInt(root, "vipGiftCount", 0);

    // A null "lang" stays null (no language picked); only a file from before the setting has none.
    game->selectedLang = "English";
    if (const Value* v = root.Find(std::string("lang"))) {
        if (v->IsNull())
            game->selectedLang.reset();
        else if (auto s = v->As<std::string>())
            game->selectedLang = *s;
        else
            LogWrongKind("", std::string("lang"), *v, "\"English\"");
    }

    GetMission(&root);
    GetTip(&root);
    GetCRM(&root);
    GetSkin(&root);
    GetUnlocked(&root);
    GetVip(&root);

    // Every reader indexes the challenge days 0 to 9, so a shorter array is widened.
    game->challengeUnlocked = Items(Stored(&root, "challengeUnloked"), "challengeUnloked",
                                    Marks(Global::ChallengeDayCount, {0}), {});
    game->challengeCompleted = Items(Stored(&root, "challengeCompleted"), "challengeCompleted",
                                     Marks(Global::ChallengeDayCount, {}), {});
}

// ---- Progress records

void Database::GetMission(const Map* root) {
    MapPtr fresh = nrbf::MakeMap();
    fresh->Set(std::string("Date"), Value(static_cast<int32_t>(Today())));
    fresh->Set(std::string("Played"), Value(0));
    for (auto kind : {Global::Mission::Fruit, Global::Mission::Level, Global::Mission::Object})
        fresh->Set(MissionKey(static_cast<int32_t>(kind)), Value(0));
    for (const char* done : {"DoneFruit", "DoneLevel", "DoneObject"})
        fresh->Set(std::string(done), Value(false));

    const Value* stored = Stored(root, "mission");
    MapPtr record = StoredRecord(stored, "mission");
    if (record && record->Contains(std::string("Level"))) {
        // The record of an earlier version counted by string keys.
        engine::LogInfo("DATABASE MISSION RESET");
        record = nullptr;
    }
    if (record) {
        RepairDoneMarks(*record);
        AddMissing(*record, *fresh, "mission");
    }
    game->mission = record ? record : fresh;
}

void Database::RepairDoneMarks(nrbf::Map& record) {
    // A done mark of another kind cannot tell whether today's mission was paid. Read as not done it
    // would pay the mission a second time: a mission whose count has reached its limit counts as paid.
    static const char* const kDone[3] = {"DoneFruit", "DoneLevel", "DoneObject"};
    for (int32_t kind = 0; kind < 3; ++kind) {
        Value* mark = record.Find(std::string(kDone[kind]));
        if (!mark || mark->As<bool>()) continue;
        const Value* count = record.Find(MissionKey(kind));
        const int32_t* n = count ? count->As<int32_t>() : nullptr;
        const bool reached = n && *n >= Global::MissionLimit[size_t(kind)];
        LogWrongKind(
            "mission", std::string(kDone[kind]), *mark,
            reached ? "done (the count reached its limit)" : "not done (the count is short of its limit)");
        *mark = Value(reached);
    }
}

void Database::GetTip(const Map* root) {
    MapPtr fresh = nrbf::MakeMap();
    for (const char* mark : {"Challenge", "Store", "Mission", "Vip", "GetSkin", "GetTheme"})
        fresh->Set(std::string(mark), Value(false));
    for (const char* badge : {"NewChallenge", "NewStore", "NewMission"})
        fresh->Set(std::string(badge), Value(true));
    game->tip = Record(Stored(root, "tip"), "tip", fresh);
}

void Database::GetCRM(const Map* root) {
    MapPtr fresh = nrbf::MakeMap();
    fresh->Set(std::string("ClaimX"), Value(2));
    fresh->Set(std::string("StartPowerIndex"), Value(0));
    fresh->Set(std::string("NonFailCounter"), Value(0));
    fresh->Set(std::string("FailCounter"), Value(0));
    const IntArray askCount = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{0, 0, 0, 0, 0});
    const IntArray askIndex = std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{0, 0, 0, 0, 1});
    fresh->Set(std::string("AskUnlockCount"), Value(askCount));
    fresh->Set(std::string("AskUnlockIndex"), Value(askIndex));
    for (const char* mark : {"Claim", "Bonus", "StartPowerUp", "UnlockPowerUp", "UnlockSkin", "UnlockSweeper",
                             "Continue", "Challenge", "Expert"})
        fresh->Set(std::string(mark), Value(false));

    if (MapPtr record = StoredRecord(Stored(root, "crm"), "crm")) {
        // Earlier versions had four unlock categories: the missing ones take their defaults.
        for (const auto& [name, defaults] :
             {std::pair{"AskUnlockCount", askCount}, std::pair{"AskUnlockIndex", askIndex}}) {
            Value* v = record->Find(std::string(name));
            const IntArray* array = v ? v->As<IntArray>() : nullptr;
            if (!array || !*array || (*array)->size() >= defaults->size()) continue;
            IntArray wide = std::make_shared<std::vector<int32_t>>(*defaults);
            std::copy((*array)->begin(), (*array)->end(), wide->begin());
            *v = Value(wide);
        }
        AddMissing(*record, *fresh, "crm");
        game->crm = record;
    } else {
        game->crm = fresh;
    }
}

void Database::GetSkin(const Map* root) {
    game->skins =
        Items(Stored(root, "skins"), "skins", Marks(Global::StoreItemCount, {8, 27, 53}), {8, 27, 53});
}

void Database::GetUnlocked(const Map* root) {
    MapPtr fresh = nrbf::MakeMap();
    for (const char* mark : {"Blade", "Magnet", "Arm", "Scale", "All", "Skin7", "Skin6", "Emoji", "Oceon"})
        fresh->Set(std::string(mark), Value(false));

    const Value* stored = Stored(root, "unlocked");
    if (const BoolArray* old = stored ? stored->As<BoolArray>() : nullptr; old && *old) {
        // The earlier form: eight Booleans in a fixed order.
        static const char* const names[] = {"Skin7", "Blade", "Magnet", "Skin6",
                                            "Arm",   "Scale", "Emoji",  "Oceon"};
        for (size_t i = 0; i < std::min<size_t>(8, (*old)->size()); ++i)
            fresh->Set(std::string(names[i]), Value(static_cast<bool>((**old)[i])));
        game->unlocked = fresh;
        return;
    }
    game->unlocked = Record(stored, "unlocked", fresh);
}

void Database::GetVip(const Map* root) {
    // The marks choose one item per tab: a short array keeps the marks it holds, and only a tab left
    // without any mark gets its default (the default levels 9, no trail 27).
    game->vip = Items(Stored(root, "vip"), "vip", Marks(Global::VipItemCount, {9, 27}), {});
    for (int def : {9, 27}) {
        const int first = def / 9 * 9;
        if (std::none_of(game->vip->begin() + first, game->vip->begin() + first + 9,
                         [](bool b) { return b; }))
            (*game->vip)[static_cast<size_t>(def)] = true;
    }
}
