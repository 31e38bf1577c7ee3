#pragma once
// The autoplay bot, the screen taps it stands in for, and the record and replay of a run's
// pointer input.
//
// The bot steers only through the pointer, as a finger would: it presses, drags sideways to start
// a level and then slides the finger towards the balls ahead and away from holes and saws. It
// reads the scene to decide, never to steer. On the level-complete and game-over screens it taps the
// main button where the screen says it is (and an ad notice over them away first); `ScreenTaps` counts the
// finished levels and calls the button's handler only should a screen outstay the taps.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/path/SplineNearest.h"

namespace engine {
class Object;
class World;
}  // namespace engine
class Drone;
class Moving;
class Sweeper;

namespace app {

// Levels finished so far and what stands on screen, advanced once a frame. A failed level is finished
// when the game-over screen starts it again (or ends the challenge); a level continued from the game
// over is still being played and is counted once, when it ends.
class ScreenTaps {
  public:
    int levelsCompleted = 0;
    int levelsFailed = 0;
    // Second chances taken in the level being played.
    int continuesThisLevel = 0;
    // Answers the level-complete, game-over and reward screens; call after each frame.
    void AfterFrame(engine::World& world);

  private:
    static constexpr int kTapGrace = 600;      // frames a screen may outstay the bot's taps
    static constexpr int kRewardGrace = 2400;  // the same for the unlock offer and the chest room
    bool completeUp_ = false, gameOverUp_ = false;
    bool overInChallenge_ = false;  // the game over that is up came in a challenge
    int waitFrames_ = 0;
    int rewardFrames_ = 0;
};

// What lies in the level layer, as the bot sees it: balls and walkers, holes and saws, drones.
struct RoadThings {
    std::vector<engine::Object*> balls, hazards;
    std::vector<Drone*> drones;
    // Walks the level layer again only when the world's tree changed since the last look.
    void Look(engine::World& world);

  private:
    void Gather(engine::Object* root);
    uint64_t seenVersion_ = 0;  // the world's hierarchy version at the last walk (never 0)
};

// Where across the road (world x: the centre and half the width) a hazard sliding on x will sweep
// from t0 to t1 seconds from now (BotChallenge.cpp).
struct Sweep {
    float x, half;
};
Sweep SlideSweep(const engine::Object& h, const Moving& m, float t0, float t1);

class Bot {
  public:
    // Starts each level with the sideways drag and then never steers (taps the screens as ever).
    bool holdsStill = false;
    // Set while the level has had its second chance: a game over is answered with no thanks, as a
    // player who took one continue would, and the level starts again.
    bool declineContinue = false;
    // The pointer for this frame, from the scene as the last frame left it.
    void Sample(engine::World& world, engine::Input::PointerSample& out);

  private:
    // Sideways speed the bot wants of the sweeper, units per second (BotSteering.cpp).
    float SteerSpeed(engine::World& world, const Sweeper& s);
    // The same in a Wide level, where the scoop turns as it slides (BotWide.cpp).
    float SteerWide(engine::World& world, const Sweeper& s);
    // In the prize drive: slides the finger towards the lane of the marker the run will stop on
    // (BotHappy.cpp); false when no drive is running.
    bool SteerPrizeDrive();
    // Taps while a tap ramp is climbed; true while it has the pointer (BotRamp.cpp).
    bool RampTaps(engine::Input::PointerSample& out);
    struct Target {
        float side, along, worth;  // across and ahead on the road; balls it stands for
    };
    struct Danger {
        float side, half, along, far,
            cost;           // across, half its width, its near and far end ahead; balls it costs
        bool kerb = false;  // a lane kerb, which splits a load, not a saw or hole, which takes it
    };
    // How a ball has moved lately, as the eye follows it: where it was some physics steps ago.
    struct Motion {
        engine::Vec3 from{0}, velocity{0};
        double since = 0;     // game time of the physics steps at `from`
        uint64_t step = 0;    // physics steps run at `from`
        uint64_t looked = 0;  // the bot's look at it last
    };
    // A ball's velocity over the last few physics steps, zero when first seen (BotSteering.cpp).
    engine::Vec3 Follow(const engine::World& world, const engine::Object& ball);
    RoadThings seen_;
    std::unordered_map<const engine::Object*, Motion> motion_;
    uint64_t looks_ = 0;             // looks at the road so far
    engine::SplineNearest nearest_;  // the curved road's nearest points, remembered
    float slide_ = 0;                // sideways speed asked for last
    std::vector<Target> targets_;
    std::vector<Danger> dangers_;
    std::vector<float> plan_;  // the road ahead in rows of lanes, each the best worth from there on
    bool held_ = false;
    engine::Vec2 pos_{300, 800};
    int startFrames_ = 0;  // frames left of the starting drag
    int releaseFrames_ = 0;
    int tapFrames_ = 0;   // frames a loop screen has been up
    int rampFrames_ = 0;  // frames of tapping on the ramp
};

// One frame's pointer, as recorded.
struct PointerFrame {
    bool held = false;
    float x = 0, y = 0;
};

// A run's input: the seed, the start time and the pointer of every frame.
struct Recording {
    uint64_t seed = 1;
    std::string now;
    std::vector<std::string> remote;
    std::vector<PointerFrame> frames;
    bool Write(const std::string& path, std::string* error) const;
    static bool Read(const std::string& path, Recording& out, std::string* error);
};

// A hash of the simulation's state: the sweeper, every ball, the gates and the game manager's
// progress, so a replay on the same build can be compared with its run.
uint64_t SimulationHash(engine::World& world);

}  // namespace app
