/*
 * Plays the game through a synthetic pointer and keeps count of how the levels end. Bot::Sample
 * turns the scene left by the last frame into this frame's pointer. ScreenTaps::AfterFrame then
 * compares the screens that are up with those it saw a frame earlier, and steps in when one
 * outstays its time. A Recording stores the pointer of every frame, and SimulationHash condenses
 * the game's state so that a replay can be compared with its run.
 */
#include "bot/Bot.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "actors/Door.h"
#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "screens/ScreenKit.h"
#include "screens/UI.h"
#include "screens/UIChest.h"
#include "screens/UIGame.h"
#include "screens/UIUnlock.h"

using engine::Vec2;
using engine::Vec3;

namespace app {

namespace {

constexpr float kScreenMargin = 40;

// False also when there is no UI yet, or when the screen is still in the tree but already
// destroyed.
bool Up(const GameManager& gm, const char* screen) {
    const UI* ui = gm.ui.Get();
    const engine::Object* o = ui ? ui->GetObject().FindChild(screen) : nullptr;
    return o && !o->IsDestroyed();
}

}  // namespace

void ScreenTaps::AfterFrame(engine::World& world) {
    GameManager* gm = GameManager::Instance;
    if (!gm) return;
    const bool complete = Up(*gm, "UILevelComplete");
    const bool over = Up(*gm, "UIGameOver");
    // Only the frame on which the screen appears counts, so a screen that stays up adds one level.
    // The commas keep all three assignments under the one condition.
    if (complete && !completeUp_) ++levelsCompleted, continuesThisLevel = 0, waitFrames_ = 30;
    // Whether this was a challenge is noted as the screen appears, because the result is decided
    // only after it has gone.
    if (over && !gameOverUp_) overInChallenge_ = gm->isChallenging, waitFrames_ = 30;
    if (!over && gameOverUp_) {
        // A continue plays on from the next stage (or the last one again); starting again is stage 1.
        if (!overInChallenge_ && gm->stage >= 2) {
            ++continuesThisLevel;
        } else {
            ++levelsFailed;
            continuesThisLevel = 0;
        }
    }
    completeUp_ = complete;
    gameOverUp_ = over;
    // The unlock offer and the chest room that outstay the bot's taps are left as their decline would.
    const bool reward = Up(*gm, "UIUnlock") || Up(*gm, "UIChest");
    // Counts frames in a row with either screen up; one frame without them starts it again from
    // zero.
    rewardFrames_ = reward ? rewardFrames_ + 1 : 0;
    if (rewardFrames_ > kRewardGrace) {
        rewardFrames_ = 0;
        if (auto* u = world.FindComponent<UIUnlock>(); u && Up(*gm, "UIUnlock")) u->OnClickThanks();
        if (auto* c = world.FindComponent<UIChest>(); c && Up(*gm, "UIChest")) c->Close(false);
    }
    if (!complete && !over) return;
    // The bot taps the screen's main button; should a screen stay up long after that (a button that
    // is not where the screen says), its handler is called so an unattended run never stalls.
    if (waitFrames_ > -kTapGrace) {
        --waitFrames_;
        return;
    }
    waitFrames_ = 30;
    if (complete) {
        if (!gm->ShowReward()) gm->StartNextLevel();
    } else {
        gm->RestartGame();
    }
}

// The cases below are tried in order and the first that fits owns the pointer: a ramp, a screen to
// tap, a lift in progress, then driving. The finger's state carries over between frames, so a case
// that changes nothing holds it still.
void Bot::Sample(engine::World& world, engine::Input::PointerSample& out) {
    if (RampTaps(out)) return;
    GameManager* gm = GameManager::Instance;
    Sweeper* s = gm ? gm->sweeper.Get() : nullptr;
    const UIGame* hud = gm ? gm->uiGame.Get() : nullptr;
    const bool waiting = s && gm->isPlayable && !gm->isPlaying && !s->play && hud &&
                         !Up(*gm, "UILevelComplete") && !Up(*gm, "UIGameOver") && !Up(*gm, "UIUnlock") &&
                         !Up(*gm, "UIChest");
    const bool steering = s && gm->isPlayable && s->isPlayable && s->play;
    const bool atGate = s && gm->isPlaying && !s->play;
    const engine::RectF tap = screens::LoopTapTarget(world, declineContinue);
    const bool screenUp = tap.width > 0 && tap.height > 0;
    if (!screenUp) tapFrames_ = 0;
    if (screenUp) {
        // A moment on screen, as a player reads it, then a tap (press, release) on the main button.
        ++tapFrames_;
        // In each round of 90 frames the finger is down at phases 30, 31 and 32 and up for the
        // rest, so a tap that had no effect is repeated after a second and a half.
        const int phase = tapFrames_ % 90;
        held_ = phase >= 30 && phase < 33;
        if (phase >= 30) pos_ = tap.Center();
    } else if (releaseFrames_ > 0) {
        --releaseFrames_;
        held_ = false;
    } else if (waiting) {
        // A sideways drag: press, then 12 px a frame.
        if (!held_) {
            held_ = true;
            pos_ = {240, 800};
            // After the press at x 240, six moves of 12 px bring the finger to 312, where it stays
            // if the level has not started by then.
            startFrames_ = 6;
        } else if (startFrames_ > 0) {
            --startFrames_;
            pos_.x += 12;
        }
    } else if (steering && holdsStill) {
        // The finger stays where the starting drag left it.
    } else if (steering) {
        if (!held_) {
            held_ = true;
            pos_ = {300, 800};
        }
        const float v = SteerSpeed(world, *s);
        // Pixels the finger must move per physics step for one unit per second; 50/60 turns steps
        // of 0.02 s into frames at 60 a second. On a 540 px screen with a thrust of 3 this is 1.8,
        // so a speed of 7 moves the finger 10.5 px a frame. The lower bounds prevent a division by
        // zero.
        const float pxPerUnit = float(std::max(gm->screenWidth, 1)) / (std::max(s->thrust, 0.1f) * 100.f);
        pos_.x += v * pxPerUnit * (50.f / 60.f);
        // Near an edge the finger has no room left to slide, so it lifts for a frame and then
        // presses again at x 300.
        if (pos_.x < kScreenMargin || pos_.x > float(gm->screenWidth) - kScreenMargin) releaseFrames_ = 1;
    } else if (atGate) {
        // Keep the finger still while the gate decides.
    } else if (SteerPrizeDrive()) {
    } else {
        // Reached only when SteerPrizeDrive has returned false; otherwise it has already moved the
        // finger itself, which is why its own branch is empty.
        held_ = false;
    }
    out.held = held_;
    out.pos = pos_;
}

bool Recording::Write(const std::string& path, std::string* error) const {
    nlohmann::json j;
    j["seed"] = seed;
    j["now"] = now;
    j["remote"] = remote;
    // Runs of equal frames: [count, held, x, y].
    nlohmann::json runs = nlohmann::json::array();
    // Three equal frames held at (300, 800) become the single entry [3, 1, 300, 800]. Positions
    // are compared exactly, so the slightest move starts a new run.
    for (size_t i = 0; i < frames.size();) {
        size_t k = i + 1;
        while (k < frames.size() && frames[k].held == frames[i].held && frames[k].x == frames[i].x &&
               frames[k].y == frames[i].y)
            ++k;
        runs.push_back({k - i, frames[i].held ? 1 : 0, frames[i].x, frames[i].y});
        i = k;
    }
    j["pointer"] = runs;
    std::ofstream f(path, std::ios::trunc);
    f << j.dump() << "\n";
    // A failed open leaves the stream in a failed state too, so this one test covers it.
    if (!f) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

bool Recording::Read(const std::string& path, Recording& out, std::string* error) {
    std::ifstream f(path);
    std::stringstream text;
    text << f.rdbuf();
    // With exceptions turned off, malformed text gives a discarded value, which the object test
    // below rejects.
    nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
    auto fail = [&](const std::string& why) {
        if (error) *error = path + ": " + why;
        return false;
    };
    if (!f.good() && !f.eof()) return fail("cannot be read");
    if (!j.is_object() || !j.contains("pointer") || !j["pointer"].is_array()) return fail("not a recording");
    // The result is untouched until the file has passed as a recording. A bad pointer entry
    // further down leaves it partly filled, so use it only when true is returned.
    out = {};
    if (j.contains("seed") && j["seed"].is_number_unsigned()) out.seed = j["seed"].get<uint64_t>();
    if (j.contains("now") && j["now"].is_string()) out.now = j["now"].get<std::string>();
    if (j.contains("remote") && j["remote"].is_array())
        for (const auto& r : j["remote"])
            if (r.is_string()) out.remote.push_back(r.get<std::string>());
    constexpr size_t kMaxFrames = size_t(1) << 26;  // about 13 days at 60 frames a second
    for (const auto& run : j["pointer"]) {
        if (!run.is_array() || run.size() != 4 || !run[0].is_number_unsigned() || !run[2].is_number() ||
            !run[3].is_number())
            return fail("a pointer entry is not [count, held, x, y]");
        const size_t n = run[0].get<size_t>();
        // Testing the count by itself first keeps the sum in the second test from overflowing.
        if (n > kMaxFrames || out.frames.size() + n > kMaxFrames) return fail("too many frames");
        PointerFrame p{run[1] == 1, run[2].get<float>(), run[3].get<float>()};
        out.frames.insert(out.frames.end(), n, p);
    }
    return true;
}

// The values are mixed in a fixed order by their raw bytes, so the smallest difference in a float,
// or balls listed in another order, changes the hash. With no game manager the starting value is
// returned.
uint64_t SimulationHash(engine::World& world) {
    uint64_t h = 1469598103934665603ull;  // FNV-1a over the values' bytes
    auto mix = [&h](const void* data, size_t n) {
        const auto* b = static_cast<const unsigned char*>(data);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    auto mixF = [&](float f) { mix(&f, sizeof f); };
    auto mixI = [&](int i) { mix(&i, sizeof i); };
    auto mixV = [&](const Vec3& v) { mixF(v.x), mixF(v.y), mixF(v.z); };
    GameManager* gm = GameManager::Instance;
    if (!gm) return h;
    for (int v : {gm->level, gm->score, gm->levelScore, gm->stage, gm->key, int(gm->isPlaying),
                  gm->levelWithFail, gm->levelWithoutFail})
        mixI(v);
    if (Sweeper* s = gm->sweeper.Get()) {
        mixV(s->GetObject().Position());
        mixF(s->speed);
        mixI(s->play);
    }
    RoadThings things;
    // A new RoadThings has seen no version of the tree yet, so this look walks the level layer
    // afresh.
    things.Look(world);
    for (engine::Object* b : things.balls) mixV(b->Position());
    if (Level* l = gm->currentLevel.Get())
        for (size_t i = 0; i < l->trnDoors.size(); ++i)
            if (Door* d = l->GetDoor(i)) mixI(d->collected), mixI(d->goal), mixI(d->isEnded);
    return h;
}

}  // namespace app
