#pragma once
// The game's ad wrapper: plays rewarded videos through the ad SDK and calls the asking screen back,
// by the name of one of its methods, with a Global::RewardedResult. At most one request is pending;
// a new request replaces the stored target.
#include <optional>
#include <string>
#include <vector>

#include "ads/OXAdvertisementManager.h"
#include "core/Global.h"
#include "engine/scene/Component.h"

class UI;

class OrvexAdaptor : public engine::ComponentOf<OrvexAdaptor> {
  public:
    static constexpr const char* KEY = "ORVEX";

    // Ad-unit ids and the SDK key: configuration, read from "config/ads" when the wrapper is created
    // (fields already set in scene data are kept).
    std::vector<std::string> iosBannerId, iosInterstitialId, iosRewardedId;
    std::vector<std::string> androidBannerId, androidInterstitialId, androidRewardedId;
    std::string sdkKeyAndroid, sdkKeyIos;
    engine::Ref<UI> ui;
    engine::Ref<engine::Component> callbackClass;
    std::optional<std::string> callbackMethod;
    bool debug = false;
    bool isDismissed = false;
    int lastRewardedPlacement = 0;

    const char* TypeName() const override { return "OrvexAdaptor"; }
    void Awake() override;
    void Start() override;
    void RemapRefs(const engine::CloneMap& map) override;

    // Plays a rewarded video for placement `eventId`; the outcome goes to `callbackMethod` of
    // `callbackClass` (at once, Failed, when no video is ready).
    void ShowRewarded(int eventId, engine::Component* callbackClass, const std::string& callbackMethod);
    bool IsRewardedAvailable() const;
    // The SDK's outcome handler.
    void RewardedAdResultCallback(OXRewardedAdResult result);

    // Reads the ad configuration file into the empty fields; false (logged) when it is missing or broken.
    bool ReadConfig();
};

// Binds a rewarded-video callback of a screen: BindRewardedCallback(*this, "RewardCallback",
// &UIGameOver::RewardCallback), where the method takes a Global::RewardedResult.
template <class T>
void BindRewardedCallback(T& component, const std::string& name, void (T::*fn)(Global::RewardedResult)) {
    component.BindRaw(name, [fn](engine::Component& c, const engine::MethodArg& a) {
        const int* i = std::get_if<int>(&a);
        (static_cast<T&>(c).*fn)(Global::RewardedResult(i ? *i : 0));
    });
}
