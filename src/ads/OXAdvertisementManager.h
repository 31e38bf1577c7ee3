#pragma once
// The ad SDK's manager, simulated locally. A rewarded "video" is shown by showRewardedVideo(); its
// outcome reaches rewardedAdResultCallback on a later frame, exactly once per show, on the main thread.
// With a window and no fixed outcome, the video is an overlay that plays for 5 s with a countdown and
// a close button (closed early: Skipped; played to the end: Finished). A fixed outcome (the --ads flag,
// and headless runs, which default to Finished) is delivered on the next frame without an overlay.
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Handle.h"

namespace engine {
class World;
class Object;
}  // namespace engine

enum class OXRewardedAdResult : int { Failed = 0, Skipped = 1, Finished = 2 };

class OXAdvertisementManager {
  public:
    // How shows end.
    enum class Mode {
        Interactive,  // the overlay decides (needs a window)
        Finished,
        Skipped,
        Failed,       // a video is available but fails while playing
        Unavailable,  // no video is ever ready
    };
    static constexpr double VideoSeconds = 5.0;

    static OXAdvertisementManager& Instance();

    void init(const std::string& appKey, const std::vector<std::string>& rewardedVideoAdUnits,
              const std::vector<std::string>& bannerAdUnits,
              const std::vector<std::string>& interstitialAdUnits, bool isDebugEnabled);
    std::function<void(OXRewardedAdResult)> rewardedAdResultCallback;
    bool isRewardedVideoAvailable() const;
    void showRewardedVideo();

    // --- simulator settings (not part of the SDK's interface) ---
    void SetMode(Mode mode) { mode_ = mode; }
    Mode GetMode() const { return mode_; }
    // Parses "finished", "skipped", "failed" or "unavailable".
    static bool ParseMode(const std::string& text, Mode* mode);
    bool IsInitialized() const { return initialized_; }
    // The world whose frames deliver outcomes (default: the current world).
    void SetWorld(engine::World* world) { world_ = world; }
    // Whether a video is playing (its outcome not yet delivered).
    bool IsShowing() const;
    // Forgets init and settings (tests).
    void Reset();

  private:
    friend class OXVideoPlayer;
    void Deliver(OXRewardedAdResult result);
    engine::World* World() const;

    Mode mode_ = Mode::Finished;
    bool initialized_ = false;
    engine::World* world_ = nullptr;
    engine::Ref<engine::Object> playing_;
};
