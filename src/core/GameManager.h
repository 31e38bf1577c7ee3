#pragma once
// The one owner of the game's state. Other components read its public fields directly.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/serial/nrbf/Value.h"

class Database;

class GameManager {
  public:
    GameManager();
    ~GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // Saved progress (see Database for keys and defaults).
    int level = 1;
    int score = 0;
    int key = 0;
    int keyLevel = 0;
    nrbf::BoolArray skins;
    int skin = 8;
    int sweeperId = 0;
    int levelSkin = 0;
    int ballSkin = 8;
    std::string version;
    nrbf::BoolArray challengeUnlocked;
    nrbf::BoolArray challengeCompleted;
    int64_t installDate = 0;
    nrbf::MapPtr tip;
    nrbf::MapPtr mission;
    nrbf::MapPtr crm;
    nrbf::MapPtr unlocked;
    nrbf::BoolArray vip;
    int64_t vipGiftDate = 0;
    int vipGiftCount = 0;
    // Language picked with the language selector; none (a null "lang" in the file) until one is picked.
    std::optional<std::string> selectedLang;

    // Device settings, kept in the preference store.
    bool haptic = true;
    bool sound = true;
    bool lowpoly = false;

    // Save-file access.
    std::unique_ptr<Database> db;
};
