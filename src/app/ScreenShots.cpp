// `roadscoop screens --out DIR`: the level loop's screens in their main states, drawn offscreen over
// the first level and written one PNG each, named after the screen and the state.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "actors/Door.h"
#include "actors/Sweeper.h"
#include "ads/OXAdvertisementManager.h"
#include "app/AppOptions.h"
#include "app/OutsideServices.h"
#include "app/ScreenTextCheck.h"
#include "boot/Scenes.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "core/RemoteValues.h"
#include "endings/RampEnding.h"
#include "engine/core/Log.h"
#include "engine/platform/Storage.h"
#include "engine/platform/Window.h"
#include "engine/render/GlRenderer.h"
#include "engine/render/Png.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "persistence/Database.h"
#include "screens/UI.h"
#include "screens/UIAndroidRate.h"
#include "screens/UIChest.h"
#include "screens/UIChestItem.h"
#include "screens/UIGDPR.h"
#include "screens/UIGameOver.h"
#include "screens/UILevelComplete.h"
#include "screens/UIStore.h"
#include "screens/UIStoreItem.h"
#include "screens/UIVip.h"
#include "screens/UIVipItem.h"

namespace app {

namespace {

struct Shot {
    std::string name;                       // file name without ".png"
    std::function<void(GameManager&)> set;  // puts the game in the state
    int frames;                             // frames to let it settle before the picture
};

UI& Screens(GameManager& gm) {
    return *gm.ui.Get();
}

void ClickMain(GameManager& gm, const char* screen) {
    engine::Object* up = Screens(gm).FindScreen(screen);
    if (!up) return;
    if (auto* lc = up->GetComponent<UILevelComplete>()) screens::ClickIfShown(lc->goContinue);
}

UIStore* Store(GameManager& gm) {
    engine::Object* up = Screens(gm).FindScreen("UIStore");
    return up && !up->IsDestroyed() ? up->GetComponent<UIStore>() : nullptr;
}

// The store opened on `tab`, with the pager settled there.
Shot StoreTab(const char* name, int tab) {
    return {name,
            [tab](GameManager& gm) {
                Screens(gm).ShowStore();
                if (UIStore* s = Store(gm)) s->OnClickTab(tab);
            },
            120};
}

std::vector<Shot> StoreShots() {
    return {
        {"UIStore-skins",
         [](GameManager& gm) {
             gm.score = 4200;
             Screens(gm).ShowStore();
         },
         40},
        StoreTab("UIStore-colors", 1),
        StoreTab("UIStore-animals", 2),
        StoreTab("UIStore-themes", 3),
        StoreTab("UIStore-heroes", 4),
        StoreTab("UIStore-balls", 5),
        // A draw on the colours tab: the cursor running over the candidates, then the item won.
        StoreTab("UIStore-draw", 1),
        {"UIStore-draw",
         [](GameManager& gm) {
             if (UIStore* s = Store(gm)) s->OnClickCoin();
         },
         42},
        {"UIStore-won", [](GameManager&) {}, 150},
        {"UIStore-allowned",
         [](GameManager& gm) {
             Screens(gm).ShowStart();
             for (size_t i = 0; gm.skins && i < gm.skins->size(); ++i) (*gm.skins)[i] = true;
         },
         2},
        {"UIStore-allowned", [](GameManager& gm) { Screens(gm).ShowStore(); }, 40},
        // Back on the start screen with a hero, a theme and a ball skin picked in the store.
        {"UIStore-equipped",
         [](GameManager& gm) {
             if (UIStore* s = Store(gm)) {
                 // A store built bare (its layout missing) has no cards to tap.
                 for (size_t id : {39, 31, 49})
                     if (UIStoreItem* item = s->items[id].Get()) item->OnClick();
                 s->OnClickClose();
             }
         },
         60},
    };
}

// Turns developer mode on for a picture, and back to what it was.
void DeveloperMode(bool on) {
    static bool was = Global::debug;
    Global::debug = on || was;
}

// Pages the VIP screen to a tab and picks one of its choices.
void VipTab(GameManager& gm, int tab, int pick) {
    if (engine::Object* up = Screens(gm).FindScreen("UIVip"))
        if (auto* vip = up->GetComponent<UIVip>()) vip->OnClickTab(tab);
    UIVipItem::Select(gm, pick);
}

void ClickStar(GameManager& gm, int rating) {
    if (engine::Object* up = Screens(gm).FindScreen("UIAndroidRate"))
        if (auto* rate = up->GetComponent<UIAndroidRate>()) rate->OnClickStar(rating);
}

void CheckConsent(GameManager& gm) {
    if (engine::Object* up = Screens(gm).FindScreen("UIGDPR"))
        if (auto* gdpr = up->GetComponent<UIGDPR>())
            if (engine::Toggle* box = gdpr->tglConsent.Get()) box->SetIsOn(true);
}

void SetMission(GameManager& gm, int kind, int count, bool done) {
    static const char* const kDone[3] = {"DoneFruit", "DoneLevel", "DoneObject"};
    gm.mission->Set(Database::MissionKey(kind), nrbf::Value(int32_t(count)));
    screens::SetRecordBool(gm.mission, kDone[kind], done);
}

void SetDays(GameManager& gm, int unlocked, int completed) {
    for (size_t d = 0; d < gm.challengeUnlocked->size(); ++d) (*gm.challengeUnlocked)[d] = int(d) < unlocked;
    for (size_t d = 0; d < gm.challengeCompleted->size(); ++d)
        (*gm.challengeCompleted)[d] = int(d) < completed;
}

// The missions, the challenges list, the two banners and the progress strip.
std::vector<Shot> MenuShots() {
    return {
        {"UIMission-open",
         [](GameManager& gm) {
             gm.isChallenging = false;
             SetMission(gm, 0, 2, false);
             SetMission(gm, 1, 7, false);
             SetMission(gm, 2, 340, false);
             Screens(gm).ShowMission();
         },
         30},
        {"UIMission-done",
         [](GameManager& gm) {
             Screens(gm).ShowStart();
             SetMission(gm, 0, 5, true);
             SetMission(gm, 1, 12, true);
             SetMission(gm, 2, 1000, false);
         },
         2},
        {"UIMission-done", [](GameManager& gm) { Screens(gm).ShowMission(); }, 30},
        {"UIChallenge-locked",
         [](GameManager& gm) {
             SetDays(gm, 1, 0);
             Screens(gm).ShowChallenge();
         },
         30},
        {"UIChallenge-unlocked",
         [](GameManager& gm) {
             Screens(gm).ShowStart();
             SetDays(gm, 5, 0);
         },
         2},
        {"UIChallenge-unlocked", [](GameManager& gm) { Screens(gm).ShowChallenge(); }, 30},
        {"UIChallenge-done",
         [](GameManager& gm) {
             Screens(gm).ShowStart();
             SetDays(gm, 9, 4);
         },
         2},
        {"UIChallenge-done", [](GameManager& gm) { Screens(gm).ShowChallenge(); }, 30},
        {"UIBonus",
         [](GameManager& gm) {
             Screens(gm).ShowGame();
             Screens(gm).ShowBonus();
         },
         30},
        {"UIChallengeSpot",
         [](GameManager& gm) {
             Screens(gm).ShowGame();
             Screens(gm).ShowChallengeSpot();
         },
         30},
        {"UICompletedItem-strip",
         [](GameManager& gm) {
             Screens(gm).HideAll();
             gm.level = 7;  // level 6 just completed: slots 1-7, six ticked, the gift on 3 and 6
             gm.levelScore = 20;
         },
         2},
        {"UICompletedItem-strip", [](GameManager& gm) { Screens(gm).ShowLevelComplete(); }, 40},
    };
}

// Opens the next `n` closed chests of the chest room, as taps would.
void OpenChests(GameManager& gm, int n) {
    engine::Object* up = Screens(gm).FindScreen("UIChest");
    auto* room = up ? up->GetComponent<UIChest>() : nullptr;
    if (!room) return;
    for (UIChestItem* c : room->Chests())
        if (n > 0 && !c->isOpened) c->OnClick(), --n;
}

// The unlock offer (the bar filling, half full, full with the decline shown; a theme, a hero) and the
// chest room closed, a chest opening and three chests open.
std::vector<Shot> RewardShots() {
    return {
        {"UIUnlock-0",
         [](GameManager& gm) {
             Screens(gm).HideAll();
             gm.isChallenging = false;
             gm.level = 4;
         },
         1},
        {"UIUnlock-0", [](GameManager& gm) { Screens(gm).ShowUnlock(); }, 2},
        {"UIUnlock-50", [](GameManager&) {}, 35},
        {"UIUnlock-100", [](GameManager&) {}, 150},
        {"UIUnlock-theme",
         [](GameManager& gm) {
             Screens(gm).HideAll();
             gm.level = 8;
         },
         1},
        {"UIUnlock-theme", [](GameManager& gm) { Screens(gm).ShowUnlock(); }, 150},
        {"UIUnlock-hero",
         [](GameManager& gm) {
             Screens(gm).HideAll();
             gm.level = 7;
             if (auto* v = gm.crm->Find(std::string("AskUnlockCount")))
                 if (auto* a = v->As<nrbf::IntArray>(); a && *a && (*a)->size() > 0) (**a)[0] = 2;
         },
         1},
        {"UIUnlock-hero", [](GameManager& gm) { Screens(gm).ShowUnlock(); }, 150},
        {"UIChest-closed",
         [](GameManager& gm) {
             Screens(gm).HideAll();
             gm.level = 5;
             gm.key = 3;
         },
         1},
        {"UIChest-closed", [](GameManager& gm) { Screens(gm).ShowChest(); }, 60},
        // Just as the lid flies open (0.35 s into the chest's opening clip).
        {"UIChest-opening", [](GameManager& gm) { OpenChests(gm, 1); }, 23},
        {"UIChest-opened", [](GameManager& gm) { OpenChests(gm, 1); }, 30},
        {"UIChest-opened", [](GameManager& gm) { OpenChests(gm, 1); }, 240},
        // After the video: every chest open, one of the last three holding the best reward.
        {"UIChest-best",
         [](GameManager& gm) {
             OXAdvertisementManager::Instance().SetMode(OXAdvertisementManager::Mode::Finished);
             if (engine::Object* up = Screens(gm).FindScreen("UIChest"))
                 if (auto* room = up->GetComponent<UIChest>()) room->OnClickAd();
         },
         10},
        {"UIChest-best", [](GameManager& gm) { OpenChests(gm, 3); }, 150},
        {"UIChest-best", [](GameManager& gm) { OpenChests(gm, 3); }, 150},
    };
}

// The prize drive at the end of the first level: cruising in the left lane with the energy bar
// draining, the claim with its label and confetti, and the move off the run with the barriers open.
std::vector<Shot> HappyShots() {
    auto drive = [](GameManager& gm) {
        Screens(gm).HideAll();
        gm.isChallenging = false;
        gm.level = 1;
        gm.RemoveAllLevels();
        gm.AddLevel(false);
        Screens(gm).ShowStart();
    };
    auto enter = [](GameManager& gm) {
        Level* l = gm.currentLevel.Get();
        Sweeper* s = gm.sweeper.Get();
        engine::Object* intro = l ? l->GetObject().FindChild("GoToRamp") : nullptr;
        if (!s || !intro) return;
        gm.PlayGame();
        gm.energyMax = 100;
        gm.energyCount = 70;
        // Past the last gate's back wall (a closed gate would stop the sweeper there and, given no
        // balls, fail the level), just before the marker that starts the ending.
        s->GetObject().SetPosition({-1.5f, Global::sweeperPos.y, intro->Position().z - 0.6f});
        s->Play();
        if (engine::Object* cam = gm.camera.Get())
            cam->SetPosition(s->GetObject().Position() + gm.cameraDist);
    };
    return {
        {"Happy-drive", drive, 2},
        {"Happy-drive", enter, 40},
        {"Happy-claim", [](GameManager&) {}, 60},
        {"Happy-leave", [](GameManager&) {}, 50},
    };
}

RampEnding* Ramp(GameManager& gm) {
    Level* l = gm.currentLevel.Get();
    return l ? l->rampEnding.Get() : nullptr;
}

// The ramp ending of the level built at start (when the remote values give levels the ramp): the
// climb, the flight, and the landing with its label and confetti.
std::vector<Shot> RampShots() {
    return {
        {"Ramp-climb",
         [](GameManager& gm) {
             gm.isChallenging = gm.isRewardedLevel = false;
             gm.energyMax = 20;
             gm.energyCount = 15;
             Screens(gm).ShowGame();
             // The stages are behind it: the sweeper drives on from past the last gate.
             if (Level* l = gm.currentLevel.Get())
                 for (size_t i = 0; i < l->trnDoors.size(); ++i)
                     if (Door* d = l->GetDoor(i)) d->isEnded = true;
             if (Sweeper* s = gm.sweeper.Get()) {
                 s->GetObject().SetPosition({0, 0.3f, 155.f});
                 s->Play();
             }
         },
         50},
        {"Ramp-climb",
         [](GameManager& gm) {
             Level* old = gm.oldLevel.Get();
             if (RampEnding* r = old ? old->rampEnding.Get() : nullptr; r && r->IsTapVariant()) {
                 r->power = gm.energyCount = 75;  // held there as steady tapping would
                 r->CancelInvoke("ReducePower");
             }
         },
         2},
        {"Ramp-flight", [](GameManager&) {}, 100},
        {"Ramp-landing", [](GameManager&) {}, 370},
        {"Ramp-prize", [](GameManager&) {}, 70},
        {"Ramp-diamonds", [](GameManager&) {}, 50},
    };
}

std::vector<Shot> Shots() {
    std::vector<Shot> shots = {
        {"UIGame-home",
         [](GameManager& gm) {
             gm.level = 5;
             Screens(gm).ShowHome();
         },
         20},
        {"UIGame-vipgift",
         [](GameManager& gm) {
             if (UIGame* hud = Screens(gm).ShowHome()) hud->VipGiftAnim();
         },
         100},
        {"UIGame-start", [](GameManager& gm) { Screens(gm).ShowStart(); }, 20},
        {"UIGame-challenge", [](GameManager& gm) { Screens(gm).ShowChallegeStart(); }, 20},
        {"UIGame-game",
         [](GameManager& gm) {
             gm.key = 2;
             gm.stage = 2;
             gm.energyMax = 10;
             gm.energyCount = 6;
             UIGame* hud = Screens(gm).ShowGame();
             if (hud) {
                 hud->SetKeys();
                 screens::SetActive(hud->lyrEnergy, true);
             }
         },
         20},
        {"UILevelComplete-offer",
         [](GameManager& gm) {
             gm.stage = 1;
             gm.levelScore = 95;
             Screens(gm).ShowLevelComplete();
         },
         150},
        {"UILevelComplete-claimed", [](GameManager& gm) { ClickMain(gm, "UILevelComplete"); }, 50},
        {"UILevelComplete-mission",
         [](GameManager& gm) {
             gm.levelScore = 20;
             gm.mission->Set(Database::MissionKey(int(Global::Mission::Level)), nrbf::Value(int32_t(20)));
             screens::SetRecordBool(gm.mission, "DoneLevel", false);
             Screens(gm).HideAll();
         },
         1},
        {"UILevelComplete-mission", [](GameManager& gm) { Screens(gm).ShowLevelComplete(); }, 150},
        {"UILevelComplete-mission", [](GameManager& gm) { ClickMain(gm, "UILevelComplete"); }, 200},
        // Paid out with more than 3000 diamonds for the first time: the offer of a new skin.
        {"UILevelComplete-skin",
         [](GameManager& gm) {
             Screens(gm).HideAll();
             gm.levelScore = 40;
             gm.score = 3500;
             screens::SetRecordBool(gm.tip, "GetSkin", false);
         },
         1},
        {"UILevelComplete-skin", [](GameManager& gm) { Screens(gm).ShowLevelComplete(); }, 150},
        {"UILevelComplete-skin", [](GameManager& gm) { ClickMain(gm, "UILevelComplete"); }, 240},
        {"UIGameOver-free",
         [](GameManager& gm) {
             gm.vipGiftCount = 1;
             Screens(gm).ShowGameOver();
         },
         150},
        {"UIGameOver-video",
         [](GameManager& gm) {
             Screens(gm).HideAll();
             gm.vipGiftCount = UIGameOver::FreeContinues;
         },
         1},
        {"UIGameOver-video", [](GameManager& gm) { Screens(gm).ShowGameOver(); }, 150},
        {"UIGameOver-challenge",
         [](GameManager& gm) {
             Screens(gm).HideAll();
             gm.isChallenging = true;
         },
         1},
        {"UIGameOver-challenge", [](GameManager& gm) { Screens(gm).ShowGameOver(); }, 30},
        // The developer bar, and its level selector opened.
        {"UIGame-developer",
         [](GameManager& gm) {
             gm.isChallenging = false;
             DeveloperMode(true);
             Screens(gm).ShowStart();
         },
         20},
        {"UIGame-developer-levels",
         [](GameManager& gm) {
             if (engine::Object* up = Screens(gm).FindScreen("UIGame"))
                 if (engine::Dropdown* d = up->GetComponent<UIGame>()->dropdownLevel.Get()) d->Show();
         },
         10},
        {"UIAd-loading",
         [](GameManager& gm) {
             DeveloperMode(false);
             gm.isChallenging = false;
             Screens(gm).ShowStart();
             Screens(gm).ShowAd(true);
         },
         20},
        {"UIAd-failed", [](GameManager& gm) { Screens(gm).HideAd(); }, 1},
        {"UIAd-failed", [](GameManager& gm) { Screens(gm).ShowAd(false); }, 20},
        // The rating prompt over the level-complete screen of the first level, as a player meets it.
        {"UIAndroidRate",
         [](GameManager& gm) {
             gm.level = 2;
             gm.levelScore = 40;
             Screens(gm).ShowLevelComplete();
         },
         40},
        {"UIAndroidRate-rated", [](GameManager& gm) { ClickStar(gm, 3); }, 12},
        {"UIUpdate",
         [](GameManager& gm) {
             Screens(gm).ShowStart();
             Screens(gm).ShowUpdate();
         },
         30},
        {"UIGDPR", [](GameManager& gm) { Screens(gm).ShowGDPR(); }, 30},
        {"UIGDPR-checked", [](GameManager& gm) { CheckConsent(gm); }, 8 * 60 + 10},
        // The VIP screen's four tabs, with a VIP model, the VIP levels, a VIP theme and a trail chosen.
        {"UIVip-sweepers",
         [](GameManager& gm) {
             UIVipItem::Select(gm, 4);
             Screens(gm).ShowVip();
         },
         40},
        {"UIVip-levels", [](GameManager& gm) { VipTab(gm, 1, 10); }, 90},
        {"UIVip-themes", [](GameManager& gm) { VipTab(gm, 2, 20); }, 90},
        {"UIVip-effects", [](GameManager& gm) { VipTab(gm, 3, 31); }, 90},
        // The choices at work on the start screen, then the defaults chosen again.
        {"UIGame-vip-chosen", [](GameManager& gm) { gm.uiGame = Screens(gm).ShowStart(); }, 30},
        {"UIGame-vip-default",
         [](GameManager& gm) {
             for (int id : {0, 9, 18, 27}) UIVipItem::Select(gm, id);
             gm.uiGame = Screens(gm).ShowStart();
         },
         30},
    };
    for (Shot& s : MenuShots()) shots.push_back(std::move(s));
    for (Shot& s : RewardShots()) shots.push_back(std::move(s));
    for (Shot& s : StoreShots()) shots.push_back(std::move(s));
    // The ramp's pictures use the level built at start, before the prize drive's rebuild the levels.
    if (GameManager::Instance && Ramp(*GameManager::Instance))
        for (Shot& s : RampShots()) shots.push_back(std::move(s));
    for (Shot& s : HappyShots()) shots.push_back(std::move(s));
    return shots;
}

}  // namespace

int RunScreens(const AppOptions& given, const std::string& outDir, bool landscape) {
    AppOptions opt = given;
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    // A scratch data folder unless one is given: the pictures never touch the player's save.
    std::string scratch;
    if (opt.dataDir.empty()) {
        std::string tmpl = (std::filesystem::temp_directory_path() / "roadscoop-screens-XXXXXX").string();
        if (char* made = mkdtemp(tmpl.data())) opt.dataDir = scratch = made;
    }
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    engine::World world;
    ApplyCommonFlags(opt, world);
    StartOutsideServices(opt, world, false);
    engine::Window::Options wo;
    wo.hidden = true;
    if (landscape) std::swap(wo.width, wo.height);
    std::string why;
    auto window = engine::Window::Create(wo, &why);
    int rc = 0;
    auto& gl = world.Sys<engine::GlRenderer>();
    if (!window || !gl.Ok()) {
        std::fprintf(stderr, "roadscoop: screens: cannot draw offscreen (%s)\n",
                     window ? "no GL ES 3" : why.c_str());
        rc = 1;
    } else {
        RegisterGameScenes(world);
        BuildBootScene(world);
        // Up to 20 s of game time for the main scene and its home screen.
        for (int f = 0; f < 1200 && !(GameManager::Instance && GameManager::Instance->uiGame.Get()); ++f)
            world.Frame(1.f / 60.f, false);
        GameManager* gm = GameManager::Instance;
        if (!gm || !gm->ui.Get()) {
            std::fprintf(stderr, "roadscoop: screens: the main scene did not start\n");
            rc = 1;
        }
        const std::vector<Shot> shots = Shots();
        for (size_t i = 0; rc == 0 && i < shots.size(); ++i) {
            const Shot& s = shots[i];
            s.set(*gm);
            for (int f = 0; f < s.frames; ++f) world.Frame(1.f / 60.f, f == s.frames - 1);
            const bool last = i + 1 == shots.size() || shots[i + 1].name != s.name;
            if (!last) continue;
            std::vector<uint8_t> rgba;
            int w = 0, h = 0;
            std::string err;
            const std::string file = (std::filesystem::path(outDir) / (s.name + ".png")).string();
            if (!gl.ReadPixels(rgba, w, h) || !engine::WritePng(file, w, h, rgba.data(), &err)) {
                std::fprintf(stderr, "roadscoop: screens: cannot write %s: %s\n", file.c_str(), err.c_str());
                rc = 1;
            } else {
                std::printf("%s\n", file.c_str());
                ReportTextFaults(Screens(*gm).GetObject(), s.name);
            }
        }
    }
    gl.ReleaseGpu();
    StopOutsideServices();
    if (!scratch.empty()) std::filesystem::remove_all(scratch, ec);
    return rc;
}

}  // namespace app
