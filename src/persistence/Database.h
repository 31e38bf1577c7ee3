#pragma once
// Copies the game manager's persisted fields into the save file and back, and its device settings
// into the preference store. Holds no progress of its own.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Storage.h"
#include "engine/serial/nrbf/Value.h"

class GameManager;
namespace engine {
class PrefStore;
}

class Database {
  public:
    // Uses the app's data directory, preference store, clock and version.
    explicit Database(GameManager* game);
    // Uses the save file in `dataDir` and the given preference store (tests, tools).
    Database(GameManager* game, std::string dataDir, engine::PrefStore* prefs);

    // Reads "haptic", "sound" and "lowpoly" into the game manager; a missing one gets its default,
    // which is stored and flushed at once.
    void LoadPrefs();
    // Writes the three settings from the game manager and flushes the store.
    void SavePrefs();

    // Fills every persisted field from the save file (new-player values when there is neither a file
    // nor a backup), then rewrites the file in the current shape. A sound load becomes the backup. A
    // file that cannot be read, or that lacks values every save holds (damaged), is moved aside and
    // the backup taken instead; a missing file with a sound backup takes the backup too.
    void Load();
    // Writes the save file from the game manager's fields; false (and a log line) on failure.
    bool Save();
    // Sets the new-player values and writes the file.
    void Create();

    // Each builder sets one nested record of the game manager from the loaded root map, or to its
    // defaults when `root` is null, bringing a record of an older shape up to date.
    void GetMission(const nrbf::Map* root);
    // Done marks of another kind, read from the mission count (see the definition).
    static void RepairDoneMarks(nrbf::Map& record);
    void GetTip(const nrbf::Map* root);
    void GetCRM(const nrbf::Map* root);
    void GetSkin(const nrbf::Map* root);
    void GetUnlocked(const nrbf::Map* root);
    void GetVip(const nrbf::Map* root);

    // The boxed key of a mission kind's count in the mission record.
    static nrbf::EnumValue MissionKey(int32_t kind);

    // The save file; its backup ("<path>.bak") and moved-aside copies ("<path>.broken-<time>") lie beside it.
    std::string Path() const { return path; }
    std::string BackupPath() const { return path + ".bak"; }

    GameManager* game;
    engine::PrefStore* prefs;
    // Current time in Unix seconds.
    std::function<int64_t()> clock;
    // Version string of the running build, stored by a first start.
    std::string appVersion;

  private:
    int Today() const;
    void ApplyRoot(const nrbf::Map& root);
    // Takes the loaded values (when given) and rewrites the file from them.
    void Finish(const nrbf::Map& root);
    void Finish();
    // Renames the unreadable save file out of the way (or copies it, or else stops saves over it);
    // says what became of it, for the log.
    std::string MoveAside();

    std::string path;
    // Set once Load or Create has filled the fields: until then Save would write an empty state.
    bool ready = false;
    // An unreadable file that could be neither moved nor copied aside: saves must not replace it.
    bool keepInPlace = false;
    bool keepInPlaceSaid = false;
    // What the last save wrote and the file it left: a save of the same bytes over that same file
    // is not written again (each write flushes the disk twice).
    std::vector<uint8_t> written;
    engine::FileStamp writtenStamp;
};
