// Game manager: creation, first frame, settings and saving.
#include "core/GameManager.h"

#include "actors/Sweeper.h"
#include "core/GameClock.h"
#include "core/Logger.h"
#include "core/RemoteValues.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/platform/Device.h"
#include "engine/platform/Display.h"
#include "engine/platform/Storage.h"
#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "persistence/Database.h"
#include "screens/UI.h"

// Brings the manager up in two steps and keeps its progress on disk. Awake claims Instance,
// creates the database, loads preferences and progress and picks the camera setup; Start relies on
// all of that when it brings the daily cycles up to date, shows the home screen and builds the
// first level. From then on a repeating call saves the progress, while the setting changes store
// the preferences at once. SetSweeper swaps the sweeper object for another model, so a pointer to
// the old one must not be kept across it.
GameManager::GameManager() {
    Bind("SaveDb", &GameManager::SaveDbByName);
}

GameManager::~GameManager() = default;

void GameManager::Awake() {
    if (Instance && Instance != this) {
        // A reloaded main scene keeps the first manager.
        GetWorld().Destroy(&GetObject());
        // Leaves before anything is loaded, so the first manager's state and Instance stay
        // untouched.
        return;
    }
    Instance = this;
    Global::Init();
    if (UI* u = ui.Get()) {
        // The callback holds a Ref and looks it up at each call, so a call that comes after this
        // manager has gone does nothing.
        engine::Ref<engine::Component> self(this);
        u->setPlayable = [self](bool playable) {
            if (auto* gm = static_cast<GameManager*>(self.Get())) gm->SetPlayable(playable);
        };
    }
    db = std::make_unique<Database>(this);
    // Set before the loads, so the database already reads the game's clock, including a time set
    // by StartAt, when they run.
    db->clock = [] { return GameClock::Now(); };
    db->LoadPrefs();
    db->Load();
    remote = std::make_unique<RemoteValues>();
    if (Global::videoUser) {
        // vector<bool> hands out temporary proxies, which auto&& can bind and a plain auto&
        // cannot. Both arrays must exist by now, as they are dereferenced without a test.
        for (auto&& s : *skins) s = true;
        for (auto&& c : *challengeUnlocked) c = true;
    }
    // Offset and tilt belong together: the low camera at height 3.8 looks down by 14 degrees, the
    // high one at 6.1 by 25. PlaceCamera and RemoveAllLevels add the offset to the sweeper's
    // position.
    if (remote->movingCamera) {
        cameraDist = {0.f, 3.8f, -6.1f};
        cameraAngle = 14;
    } else {
        cameraDist = {0.f, 6.1f, -6.46f};
        cameraAngle = 25;
    }
    // The scene's own sweeper goes at once; Start makes the real one from preSweepers.
    if (Sweeper* placeholder = sweeper.Get()) GetWorld().DestroyImmediate(&placeholder->GetObject());
    sweeper = {};
    showedGiftBall = false;
    // Climbs to the topmost ancestor so that the whole tree around the manager is kept over a
    // scene load. Reset has to destroy the same root.
    engine::Object* root = &GetObject();
    while (root->Parent()) root = root->Parent();
    GetWorld().KeepOnLoad(root);
    Logger::Log(" SELECTED LANG: " + selectedLang.value_or(""));
}

void GameManager::OnDestroy() {
    // A duplicate destroyed by Awake also ends here, and must not clear the pointer to the live
    // manager.
    if (Instance == this) Instance = nullptr;
}

// Runs after Awake has loaded the saved values, so whatever is listed here starts fresh whatever
// was loaded. Level, score and owned items are left out on purpose of keeping them.
void GameManager::ResetRunFields() {
    isPlaying = false;
    isPlayable = true;
    storeTabId = -1;
    lowpoly = false;
    currentLevel = {};
    oldLevel = {};
    isChallenging = false;
    isRewardedLevel = false;
    isDied = false;
    unlockPowerUp.reset();
    levelScore = 0;
    levelWithoutFail = 0;
    levelWithFail = 0;
}

void GameManager::Start() {
    engine::World& world = GetWorld();
    Logger::Log(engine::Device::Identifier());
    Logger::Log(engine::Device::Language());
    if (Global::debug)
        challengeUnlocked = std::make_shared<std::vector<bool>>(Global::ChallengeDayCount, true);
    if (!Global::videoUser) StartClients();
    ResetRunFields();
    // Without a main camera the Ref stays empty, and the camera code tests it before each use.
    engine::Camera* cam = engine::Camera::Main(world);
    camera = cam ? engine::Ref<engine::Object>(&cam->GetObject()) : engine::Ref<engine::Object>();
    world.GetTime().targetFrameRate = 60;
    screenWidth = engine::Device::Display().width;
    challengeId = -1;
    engine::Audio::SetMasterVolume(sound ? 1.f : 0.f);
    // Model 0 stands in until SetSweeper below replaces it with the selected model.
    if (!preSweepers.empty() && preSweepers[0]) {
        engine::Object* o = preSweepers[0]->Instantiate(world, GetObject().Parent());
        sweeper = o ? o->GetComponent<Sweeper>() : nullptr;
        if (sweeper.Get()) sweeper.Get()->trnCatcher = trnCatcher;
    }
    DailyChallenge();
    DailyMission();
    if (Sweeper* s = sweeper.Get()) s->GetObject().SetPosition(Global::sweeperPos);
    stage = 1;
    if (UI* u = ui.Get()) uiGame = u->ShowHome();
    RemoveAllLevels();
    AddLevel(false);
    // Comes after ShowHome, because the gift animation plays on uiGame, and before SaveDb, so that
    // the payment and its date go into the same save.
    DailyVipGift();
    SaveDb();
    // The name must match the one bound in the constructor.
    InvokeRepeating("SaveDb", 3, 3);
    engine::Display::SetRenderWidth(600);
    // Has to follow AddLevel: SetSweeper looks at currentLevel to decide whether the new sweeper
    // gets the double-size scoop.
    SetSweeper();
    ReportTransaction(0, score, "initial");
    if (Level* l = currentLevel.Get()) energyMax = float(l->totalBallCount);
}

void GameManager::Haptic(bool val) {
    haptic = val;
    db->SavePrefs();
}

void GameManager::Sound(bool val) {
    sound = val;
    engine::Audio::SetMasterVolume(val ? 1.f : 0.f);
    db->SavePrefs();
}

void GameManager::Lowpoly(bool val) {
    lowpoly = val;
    db->SavePrefs();
}

void GameManager::SaveDbByName() {
    SaveDb();
}

bool GameManager::SaveDb() {
    if (!db) return false;
    const bool ok = db->Save();
    // Warns only when the outcome changes. Three failed saves in a row give one warning, and the
    // next good save gives one message that saving works again.
    if (!ok && !saveFailed_)
        engine::LogWarn("progress cannot be saved in " + engine::DataDir() +
                        "; the game goes on, but this run's progress is not kept until saving works again");
    else if (ok && saveFailed_)
        engine::LogWarn("progress is saved again in " + engine::DataDir());
    saveFailed_ = !ok;
    return ok;
}

void GameManager::Reset() {
    db->Create();
    lowpoly = false;
    haptic = true;
    db->SavePrefs();
    // Stops the repeating save before the objects are torn down.
    CancelInvoke();
    engine::World& world = GetWorld();
    engine::Object* root = &GetObject();
    while (root->Parent()) root = root->Parent();
    // Cleared before the scene loads; otherwise the new scene's manager would take itself for a
    // duplicate in Awake and destroy itself.
    Instance = nullptr;
    world.Destroy(root);
    world.LoadScene("Main");
}

void GameManager::SetSweeper() {
    // Models 1 and 2 are lent for one start by StartWithPowerUp, so the next call without a number
    // returns to model 0.
    SetSweeper(sweeperId == 1 || sweeperId == 2 ? 0 : sweeperId);
}

void GameManager::SetSweeper(int id) {
    // An unknown or empty model falls back to 0. When model 0 is missing too, the present sweeper
    // and sweeperId stay as they are.
    if (id < 0 || size_t(id) >= preSweepers.size() || !preSweepers[size_t(id)]) {
        engine::LogWarn("no sweeper model " + std::to_string(id) + "; using model 0");
        id = 0;
        if (preSweepers.empty() || !preSweepers[0]) return;
    }
    sweeperId = id;
    engine::World& world = GetWorld();
    engine::Vec3 pos = Global::sweeperPos;
    if (Sweeper* s = sweeper.Get()) {
        // The new sweeper takes over the place of the old one, which must be read before that
        // object is destroyed.
        pos = s->GetObject().Position();
        world.DestroyImmediate(&s->GetObject());
    }
    engine::Object* o = preSweepers[size_t(id)]->Instantiate(world, GetObject().Parent());
    Sweeper* s = o ? o->GetComponent<Sweeper>() : nullptr;
    sweeper = s;
    if (!s) return;
    o->SetPosition(pos);
    o->SetRotation(engine::Quat(1, 0, 0, 0));
    s->trnCatcher = trnCatcher;
    // Entries 27 to 35 of vip stand for effects 0 to 8, so vip[30] gives effect 3. With several
    // owned, the highest one is set last.
    for (int e = 0; e < 9; ++e)
        if (vip && size_t(27 + e) < vip->size() && (*vip)[size_t(27 + e)]) s->SetEffect(e);
    // A bonus level gives its doubled scoop while it is built; a scoop made after that (the game's
    // start, a restart, a sweeper chosen on the home screen) takes it over.
    if (Level* l = currentLevel.Get(); l && !isPlaying && (isRewardedLevel || l->type == Level::Type::Bonus))
        s->SetPowerUp(2);  // double size
}
