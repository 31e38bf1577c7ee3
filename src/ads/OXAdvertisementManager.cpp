/*
 * Simulates rewarded videos with one short-lived OXVideoPlayer object per show. showRewardedVideo
 * creates the object and either fixes its result or, in interactive mode, builds an overlay whose
 * countdown and close button decide it. The player ends itself on a later frame and hands the
 * result to Deliver, which calls rewardedAdResultCallback. The manager tracks the accepted show in
 * playing_, so a request made meanwhile gets a player of its own that reports Failed.
 */
#include "ads/OXAdvertisementManager.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"

using namespace engine;

// One show: delivers its outcome on a later frame, then removes itself. Interactive shows draw the
// video overlay and end by the close button or after VideoSeconds of real time.
class OXVideoPlayer : public ComponentOf<OXVideoPlayer> {
  public:
    bool interactive = false;
    OXRewardedAdResult result = OXRewardedAdResult::Finished;
    // Frame in which the show was asked for. With 100 here the outcome can come in frame 101 at
    // the earliest, so the caller has returned from showRewardedVideo by then.
    uint64_t shownFrame = 0;
    double elapsed = 0;
    Ref<Label> lblCountdown;
    // Set once the outcome is on its way; Update and Close then do nothing, which keeps it to one
    // outcome per show.
    bool delivered = false;

    const char* TypeName() const override { return "OXVideoPlayer"; }

    void Update() override {
        if (delivered || GetTime().frameCount <= shownFrame) return;
        if (interactive) {
            // Unscaled time, so the countdown runs on even if the game has set its time scale to
            // zero.
            elapsed += GetTime().unscaledDeltaTime;
            if (elapsed < OXAdvertisementManager::VideoSeconds) {
                // Rounded up: 0.2 s in, 4.8 s remain and the label reads 5; with 0.5 s left it
                // reads 1, so it does not show 0 while the video still plays.
                if (Label* l = lblCountdown.Get())
                    l->text = std::to_string(int(std::ceil(OXAdvertisementManager::VideoSeconds - elapsed)));
                return;
            }
            result = OXRewardedAdResult::Finished;
        }
        End();
    }

    // The close button: an early close skips the video.
    void Close() {
        if (delivered || GetTime().frameCount <= shownFrame) return;
        result = OXRewardedAdResult::Skipped;
        End();
    }

  private:
    // The order matters. The flag goes up first to block a second outcome, and the object is
    // destroyed before Deliver runs, so Deliver can release playing_ and the handler finds no show
    // in progress.
    void End() {
        delivered = true;
        GetWorld().Destroy(&GetObject());
        OXAdvertisementManager::Instance().Deliver(result);
    }
};

namespace {

// Builds the interactive screen under the player's own object, so destroying that object ends the
// overlay with it. The label is handed to the player, whose Update rewrites it.
Object* BuildOverlay(World& world, OXVideoPlayer* player) {
    Object& root = player->GetObject();
    auto* canvas = root.AddComponent<Canvas>();
    canvas->referenceResolution = {720, 1280};
    canvas->sortingOrder = 1000;  // above every screen of the game
    world.Sys<UiSystem>();

    Object* back = CreateUiObject(world, "imgBackground", &root);
    back->GetComponent<RectTransform>()->SetStretch();
    auto* img = back->AddComponent<Image>();
    img->color = Color::Bytes(12, 14, 24);  // takes the pointer: nothing below is touched while it plays

    Object* icon = CreateUiObject(world, "imgVideo", &root);
    icon->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, 80}, {200, 200});
    icon->AddComponent<Image>()->SetSprite("icon_video");

    Object* count = CreateUiObject(world, "lblCountdown", &root);
    count->GetComponent<RectTransform>()->SetFixed({0.5f, 0.5f}, {0, -110}, {300, 140});
    auto* label = count->AddComponent<Label>();
    label->fontSize = 110;
    label->text = std::to_string(int(OXAdvertisementManager::VideoSeconds));
    player->lblCountdown = label;

    Object* close = CreateUiObject(world, "btnClose", &root);
    close->GetComponent<RectTransform>()->SetFixed({1, 1}, {-80, -80}, {110, 110});
    close->AddComponent<Image>()->SetSprite("icon_close");
    auto* button = close->AddComponent<Button>();
    // The listener holds a Ref rather than the raw pointer, so a click that comes after the player
    // is gone does nothing.
    Ref<OXVideoPlayer> ref(player);
    button->onClick.AddListener([ref] {
        if (OXVideoPlayer* p = ref.Get()) p->Close();
    });
    return &root;
}

}  // namespace

OXAdvertisementManager& OXAdvertisementManager::Instance() {
    static OXAdvertisementManager manager;
    return manager;
}

void OXAdvertisementManager::init(const std::string& appKey,
                                  const std::vector<std::string>& rewardedVideoAdUnits,
                                  const std::vector<std::string>&, const std::vector<std::string>&,
                                  bool isDebugEnabled) {
    initialized_ = true;
    if (isDebugEnabled)
        LogInfo("ad SDK: key of " + std::to_string(appKey.size()) + " characters, " +
                std::to_string(rewardedVideoAdUnits.size()) + " rewarded ad unit(s)");
}

bool OXAdvertisementManager::isRewardedVideoAvailable() const {
    return initialized_ && mode_ != Mode::Unavailable && World() != nullptr;
}

bool OXAdvertisementManager::IsShowing() const {
    return playing_.Get() != nullptr;
}

World* OXAdvertisementManager::World() const {
    // A world given through SetWorld wins over the current one.
    return world_ ? world_ : World::Current();
}

// Leaves *mode untouched when the text is not recognised. Interactive has no text form and has to
// be set through SetMode.
bool OXAdvertisementManager::ParseMode(const std::string& text, Mode* mode) {
    if (text == "finished")
        *mode = Mode::Finished;
    else if (text == "skipped")
        *mode = Mode::Skipped;
    else if (text == "failed")
        *mode = Mode::Failed;
    else if (text == "unavailable")
        *mode = Mode::Unavailable;
    else
        return false;
    return true;
}

void OXAdvertisementManager::Reset() {
    mode_ = Mode::Finished;
    initialized_ = false;
    world_ = nullptr;
    playing_.Reset();
    rewardedAdResultCallback = nullptr;
}

void OXAdvertisementManager::showRewardedVideo() {
    engine::World* world = World();
    if (!world) {
        LogError("ad SDK: a rewarded video was asked for with no running game; no outcome follows");
        return;
    }
    // A second show while one plays fails; so does any show while no video is ready.
    bool busy = IsShowing();
    // A show that is going to fail gets an object too, so its failure arrives on a later frame
    // like the other outcomes.
    Object* obj = world->CreateObject("OXRewardedVideo");
    // Keeps the player across a scene load; otherwise its outcome would be lost with the old
    // scene.
    world->KeepOnLoad(obj);
    auto* player = obj->AddComponent<OXVideoPlayer>();
    player->shownFrame = world->GetTime().frameCount;
    if (busy || !isRewardedVideoAvailable()) {
        player->result = OXRewardedAdResult::Failed;
        return;
    }
    // Reached by an accepted show only; a refused one must not replace the show that is playing.
    playing_ = obj;
    switch (mode_) {
        case Mode::Interactive:
            player->interactive = true;
            BuildOverlay(*world, player);
            break;
        case Mode::Skipped:
            player->result = OXRewardedAdResult::Skipped;
            break;
        case Mode::Failed:
            player->result = OXRewardedAdResult::Failed;
            break;
        // Finished ends up here. Unavailable does not, because the availability check above has
        // already failed it.
        default:
            player->result = OXRewardedAdResult::Finished;
            break;
    }
}

void OXAdvertisementManager::Deliver(OXRewardedAdResult result) {
    // A refused second show also delivers through here while the first still plays, so playing_ is
    // released only when its own object has been destroyed.
    if (playing_.Get() && playing_->IsDestroyed()) playing_.Reset();
    if (rewardedAdResultCallback) {
        auto callback = rewardedAdResultCallback;  // the handler may replace itself
        callback(result);
    }
}
