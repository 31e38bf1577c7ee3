/*
 * Takes one rating and then closes. Awake finds the star fills and Start hides them; a tap goes
 * through OnClickStar to Submit, which may open the store page and schedules OnClickClose.
 * selectedStar is the shared state: once it is not 0, further taps and the back key are ignored.
 */
#include "screens/UIAndroidRate.h"

#include "engine/platform/Device.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "engine/ui/RectTransform.h"

using namespace engine;

UIAndroidRate::UIAndroidRate() {
    Bind("OnClickStar", &UIAndroidRate::OnClickStar);
    Bind("OnClickClose", &UIAndroidRate::OnClickClose);
    Bind("Submit", &UIAndroidRate::Submit);
}

const FieldList* UIAndroidRate::Fields() const {
    static const auto fields = FieldSet<UIAndroidRate>()
                                   .Value("minStar", &UIAndroidRate::minStar)
                                   .Path("trnStars", &UIAndroidRate::trnStars)
                                   .Path("goClose", &UIAndroidRate::goClose)
                                   .Path("goPanel", &UIAndroidRate::goPanel);
    return &fields;
}

void UIAndroidRate::Awake() {
    for (size_t i = 0; i < goStar.size(); ++i) {
        // Names count from 1 and the array from 0, so goStar[0] is "Star1/Fill". A star that isn't
        // found leaves its slot null.
        Object* star = trnStars.Get() ? trnStars.Get()->FindChild("Star" + std::to_string(i + 1)) : nullptr;
        goStar[i] = star ? star->FindChild("Fill") : nullptr;
    }
    screens::LocaliseLabels(GetObject());
    screens::PopIn(goPanel);
}

void UIAndroidRate::Start() {
    selectedStar = 0;
    for (const ObjRef& s : goStar) screens::SetActive(s, false);
    // A bare prompt (its template missing) has no stars to tap: it does not stay in the way.
    if (!trnStars.Get()) OnClickClose();
}

void UIAndroidRate::Update() {
    if (selectedStar == 0 && screens::BackPressed(GetWorld(), true)) OnClickClose();
}

void UIAndroidRate::OnClickStar(int id) {
    // The range check protects the array use below. Take comes last so that a refused tap does not
    // use up the frame's one action.
    if (selectedStar != 0 || id < 1 || id > int(goStar.size()) || !once_.Take(GetTime().frameCount)) return;
    selectedStar = id;
    for (int i = 0; i < int(goStar.size()); ++i) {
        screens::SetActive(goStar[size_t(i)], i < id);
        // Each filled star starts its punch 0.04 s after the one before: a rating of 3 starts them
        // at 0, 0.04 and 0.08 s.
        if (Object* s = goStar[size_t(i)].Get(); s && i < id)
            Tweens::Of(GetWorld()).PunchScale(s, Vec3(0.3f), 0.3f, 6, 1).SetDelay(0.04f * float(i));
    }
    Submit();
}

void UIAndroidRate::Submit() {
    // With minStar at 4, ratings 4 and 5 open the page, while 1 to 3 just close the prompt.
    if (selectedStar >= minStar) OpenUrl();
    Invoke("OnClickClose", CloseDelay);
}

std::string UIAndroidRate::RatingUrl() {
    return "market://details?id=" + Device::PackageId();
}

void UIAndroidRate::OpenUrl() {
    Device::OpenURL(RatingUrl());
}

void UIAndroidRate::OnClickClose() {
    GetWorld().Destroy(&GetObject());
}

TemplatePtr UIAndroidRate::Template() {
    ComponentRegistry::Register<UIAndroidRate>("UIAndroidRate");
    return screens::LoadScreen("UIAndroidRate", [](Object& root) { root.AddComponent<UIAndroidRate>(); });
}
