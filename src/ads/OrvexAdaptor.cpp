/*
 * Connects the game's screens to the ad SDK. Awake loads the ad ids, starts the SDK and registers
 * the outcome handler; Start looks up the UI that shows the ad notices. ShowRewarded stores who
 * asked and which method to call, then starts the video. The SDK's answer comes back through
 * RewardedAdResultCallback, which updates the notice and calls the stored method by name.
 */
#include "ads/OrvexAdaptor.h"

#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/Logger.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/scene/World.h"
#include "screens/UI.h"

namespace {

// Accepts exactly 16 hex digits in either case. The cast to unsigned char is needed because the
// character tests are undefined for negative values.
bool IsHexId(const std::string& s) {
    if (s.size() != 16) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Accepts exactly 86 characters, each a letter, a digit, '_' or '-'.
bool IsSdkKey(const std::string& s) {
    if (s.size() != 86) return false;
    for (char c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-') return false;
    return true;
}

}  // namespace

bool OrvexAdaptor::ReadConfig() {
    std::optional<std::string> text = engine::Resources::LoadText("config/ads", {".json"});
    // With exceptions turned off, broken JSON gives a discarded value that is not an object, so it
    // takes the same path as a missing file.
    nlohmann::json cfg = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    if (!cfg.is_object()) {
        engine::LogWarn("config/ads.json is missing or not a JSON object; rewarded videos use no ad units");
        return false;
    }
    bool ok = true;
    // A missing key or a value that is not a string reads as empty text, which fails the length
    // test and is logged. A failed check clears ok but does not stop the reading, so one run
    // reports every bad entry it meets.
    auto text_of = [&](const nlohmann::json& node, const char* key, bool (*valid)(const std::string&)) {
        auto it = node.find(key);
        std::string v = it != node.end() && it->is_string() ? it->get<std::string>() : "";
        if (!valid(v)) {
            engine::LogWarn(std::string("config/ads.json: '") + key + "' is missing or malformed");
            ok = false;
        }
        return v;
    };
    auto units = [&](const char* platform, std::vector<std::string>& banner, std::vector<std::string>& inter,
                     std::vector<std::string>& rewarded) {
        auto it = cfg.find(platform);
        // A missing platform section becomes an empty object, so its keys are reported one by one.
        const nlohmann::json node = it != cfg.end() && it->is_object() ? *it : nlohmann::json::object();
        if (banner.empty()) banner = {text_of(node, "banner", IsHexId)};
        if (inter.empty()) inter = {text_of(node, "interstitial", IsHexId)};
        if (rewarded.empty()) rewarded = {text_of(node, "rewarded", IsHexId)};
    };
    units("ios", iosBannerId, iosInterstitialId, iosRewardedId);
    units("android", androidBannerId, androidInterstitialId, androidRewardedId);
    if (sdkKeyAndroid.empty()) sdkKeyAndroid = text_of(cfg, "sdkKey", IsSdkKey);
    // The file has a single sdkKey, so iOS takes over the Android key unless it was given one of
    // its own.
    if (sdkKeyIos.empty()) sdkKeyIos = sdkKeyAndroid;
    return ok;
}

void OrvexAdaptor::Awake() {
    try {
        Logger::Log(KEY, "Initializing Orvex Ad Wrapper");
        // Has to come before init, which takes the ids read here. The result is not checked:
        // without a usable file the SDK is still started.
        ReadConfig();
        OXAdvertisementManager& sdk = OXAdvertisementManager::Instance();
        sdk.init(sdkKeyAndroid, androidRewardedId, androidBannerId, androidInterstitialId, false);
        // The SDK manager is a static object that outlives this component, so its callback holds a
        // Ref and does nothing once the component is gone.
        engine::Ref<OrvexAdaptor> self(this);
        sdk.rewardedAdResultCallback = [self](OXRewardedAdResult result) {
            if (OrvexAdaptor* a = self.Get()) a->RewardedAdResultCallback(result);
        };
        Logger::Log(KEY, "Ad Network is initialized.");
    } catch (const std::exception& e) {
        Logger::Error(KEY, e.what());
    }
}

void OrvexAdaptor::Start() {
    callbackClass.Reset();
    callbackMethod.reset();
    if (GameManager* gm = GameManager::Instance; gm && gm->ui) ui = gm->ui;
    if (!ui) ui = GetWorld().FindComponent<UI>();
    debug = Global::debug;
}

void OrvexAdaptor::RemapRefs(const engine::CloneMap& map) {
    ui = map.Map(ui);
    callbackClass = map.Map(callbackClass);
}

bool OrvexAdaptor::IsRewardedAvailable() const {
    return OXAdvertisementManager::Instance().isRewardedVideoAvailable();
}

void OrvexAdaptor::ShowRewarded(int eventId, engine::Component* target, const std::string& method) {
    if (!IsRewardedAvailable()) {
        // Here the target's method runs before ShowRewarded returns, unlike the outcome of a video
        // that was started.
        if (target) target->Call(method, int(Global::RewardedResult::Failed));
        return;
    }
    callbackClass = target;
    callbackMethod = method;
    if (UI* u = ui.Get()) u->ShowAd(true);
    isDismissed = false;
    OXAdvertisementManager::Instance().showRewardedVideo();
    lastRewardedPlacement = eventId;
}

void OrvexAdaptor::RewardedAdResultCallback(OXRewardedAdResult result) {
    UI* u = ui.Get();
    engine::Component* target = callbackClass.Get();
    // False when the asking screen has been destroyed in the meantime; the notice is then hidden
    // and nobody is called.
    const bool pending = target && callbackMethod;
    // A failure turns the loading notice into the failure notice. Closing it first would leave the
    // closed notice in place until the frame ends, and ShowAd would hand that one back to vanish.
    if (u) {
        if (pending && result == OXRewardedAdResult::Failed)
            u->ShowAd(false);
        else
            u->HideAd();
    }
    if (!pending) return;
    Logger::Log(KEY, "Rewarded callback is called.");
    // Translated case by case, so the two enums need not share numbers; a result that is neither
    // Finished nor Skipped counts as Failed.
    Global::RewardedResult r = result == OXRewardedAdResult::Finished  ? Global::RewardedResult::Finished
                               : result == OXRewardedAdResult::Skipped ? Global::RewardedResult::Skipped
                                                                       : Global::RewardedResult::Failed;
    // Passed as an int because the wrapper made by BindRewardedCallback reads an int and turns it
    // back into the enum.
    target->Call(*callbackMethod, int(r));
}
