#pragma once
// The one owner of the game's state and the driver of the level loop: home screen, play, stage
// passed or failed, ending, level complete, rewards, next level, and the side paths (continue,
// restart, skip, daily challenge, rewarded bonus level, start power-up). Other components reach it
// through `Instance` and read its public fields directly. The implementation is split by topic:
// GameManager.cpp (start and save), GameManagerLevels.cpp (level flow), GameManagerRewards.cpp
// (rewards and offers), GameManagerDaily.cpp (daily cycles), GameManagerRestarts.cpp (restarts and
// special levels), GameManagerOutside.cpp (screens and outside clients).
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Global.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Template.h"
#include "engine/serial/nrbf/Value.h"

class AnalyticsClient;
class Database;
class Door;
class Language;
class Level;
class LocalNotification;
class OrvexAdaptor;
class RemoteValues;
class SocialClient;
class Sweeper;
class UI;
class UIGame;

class GameManager : public engine::Component {
  public:
    // The live manager; set by the first manager created.
    static inline GameManager* Instance = nullptr;

    // Scene references and templates (set by the main scene).
    engine::Ref<Sweeper> sweeper;
    std::vector<engine::TemplatePtr> preSweepers;  // index = model number (sweeperId)
    std::vector<engine::TemplatePtr> heroes;       // hero figures: cow, pig, monkey, lion, zebra, rabbit
    engine::Ref<engine::Object> lyrLevel;
    engine::TemplatePtr preBall;
    engine::TemplatePtr preBonus;
    engine::TemplatePtr preLevel;
    engine::TemplatePtr preLevelRamp;
    engine::TemplatePtr preLevelHappy;
    engine::TemplatePtr preChallenge;
    std::vector<engine::TemplatePtr> preCurly;
    engine::TemplatePtr preWide;
    std::vector<engine::TemplatePtr> preTheme;
    std::vector<engine::TemplatePtr> preBonusTheme;
    engine::TemplatePtr preChallengeTheme;
    engine::TemplatePtr preWideTheme;
    std::vector<engine::TemplatePtr> preCurlyTheme;
    engine::TemplatePtr preKey;
    engine::TemplatePtr preFruit;
    engine::Ref<UI> ui;
    engine::Ref<engine::Object> light;
    engine::Ref<LocalNotification> localNotification;
    engine::Ref<engine::Object> trnCatcher;
    engine::Ref<Language> lang;
    engine::Ref<engine::Object> cameraSplineFollower;
    engine::Ref<OrvexAdaptor> adAdaptor;

    // Progress and selections (persisted unless noted).
    int level = 1;
    int score = 0;
    int levelScore = 0;    // balls delivered in the current level, paid by the level-complete screen
    int stage = 1;         // 1-3 while a normal level is played
    int goal = 10;         // base goal of the current level
    bool haptic = true;    // preference
    bool sound = true;     // preference
    bool lowpoly = false;  // preference; off at every start
    nrbf::BoolArray skins;
    int skin = 8;
    int sweeperId = 0;
    int levelSkin = 0;
    int ballSkin = 8;
    nrbf::MapPtr unlocked;
    engine::Ref<Level> currentLevel;
    std::optional<std::string> unlockPowerUp;  // "Blade", "Magnet", "Arm" or "Scale"
    std::string version;
    bool isDied = false;
    nrbf::BoolArray challengeUnlocked;
    nrbf::BoolArray challengeCompleted;
    bool isChallenging = false;
    bool isRewardedLevel = false;
    int challengeId = -1;
    int64_t installDate = 0;
    int screenWidth = 600;
    engine::Ref<UIGame> uiGame;  // the home/HUD screen last shown
    int key = 0;
    int keyLevel = 0;
    engine::Vec3 cameraDist{0.f, 6.1f, -6.46f};
    float cameraAngle = 25;
    nrbf::MapPtr mission;
    nrbf::MapPtr tip;
    nrbf::MapPtr crm;
    engine::Ref<Level> oldLevel;
    int startPowerUp = 0;
    bool showedGiftBall = false;
    int storeTabId = -1;
    int vipTabId = -1;
    nrbf::BoolArray vip;
    int64_t vipGiftDate = 0;
    int vipGiftCount = 0;
    int levelWithoutFail = 0;
    int levelWithFail = 0;
    float energyMax = 0;
    float energyCount = 0;
    std::unique_ptr<RemoteValues> remote;
    std::optional<std::string> selectedLang;
    bool isPlaying = false;
    bool isPlayable = true;
    std::unique_ptr<Database> db;
    engine::Ref<engine::Object> camera;
    std::array<int, 3> stageIds{0, 0, 0};

    GameManager();
    ~GameManager() override;
    const char* TypeName() const override { return "GameManager"; }
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // --- state and settings ---
    bool IsPlaying() const { return isPlaying; }
    bool IsPlayable() const { return isPlayable; }
    void SetPlayable(bool val) { isPlayable = val; }
    void SetScore(int val) { score += val; }
    bool Haptic() const { return haptic; }
    void Haptic(bool val);
    bool Sound() const { return sound; }
    void Sound(bool val);
    bool Lowpoly() const { return lowpoly; }
    void Lowpoly(bool val);
    // Writes the save file; false when it could not be written.
    bool SaveDb();
    // New-player progress, default settings, and the main scene loaded again.
    void Reset();

    // --- level flow ---
    void PlayGame();
    void NextStage(Door* door);
    void GameOver(Door* door);
    void LevelIntro();
    void LevelComplete();
    // True when a reward screen (chest room, unlock screen) was opened; it calls StartNextLevel.
    bool ShowReward();
    void StartNextLevel();
    void AddLevel(bool isOldLevel);
    void RemoveOldLevel();
    void RemoveAllLevels();
    // The level-type record every level event carries.
    struct LevelType {
        int level;
        std::string type;
    };
    LevelType GetLevelType() const;
    void GetUnlokedTheme();
    // Base goal of a level number.
    static int GoalFor(int level);

    // --- restarts, second chances and special levels ---
    void RestartGame() { RestartGame(false); }
    void RestartGame(bool noUI);
    void ContinueGame();
    void SkipLevel();
    void SkipLevel(bool next);
    void StartChallenge(int id);
    void ChallengeCompleted(bool isCompleted);
    void StartRewardedLevel();
    void StartWithPowerUp();
    void SetLevelSkin(int id);
    void SetBallSkin(int id);

    // --- selections ---
    void SetSweeper();
    void SetSweeper(int id);

    // --- daily cycles ---
    void DailyChallenge();
    void DailyMission();
    void DailyVipGift();
    int64_t GetTimestamp() const;

    // --- rewarded videos ---
    // Plays a rewarded video for placement `eventId`; the outcome is delivered to the method named
    // `callback` of `obj` (an int argument, a Global::RewardedResult value).
    void ShowRewarded(int eventId, engine::Component* obj, const std::string& callback);

    // Whether the last save attempt failed.
    bool SaveFailed() const { return saveFailed_; }

  private:
    void ResetRunFields();
    void SaveDbByName();
    void StartClients();
    void CallBack(engine::Component* obj, const std::string& callback, Global::RewardedResult r);
    // Outside reports, each wrapped so that a failing client is logged and the game goes on.
    void Analytics(const std::function<void(AnalyticsClient&)>& call);
    void Social(const std::function<void(SocialClient&)>& call);
    void Track(int token);
    void ReportTransaction(int amount, int finalAmount, const char* source);
    static std::map<std::string, std::string> LevelParams(int level);
    void VipGiftAnim();
    void PlaceCamera(const engine::Vec3& target);
    Level* Build(const engine::TemplatePtr& t, engine::Vec3 pos);

    bool saveFailed_ = false;
};
