#pragma once
// The rating prompt, an overlay: five stars. A tap on a star fills the stars up to it; a rating of
// `minStar` or more opens the store's rating page, and the prompt closes half a second later either
// way. The close button (Escape, gamepad B) closes it at once. The level-complete screen decides
// when it is shown; the prompt records nothing.
#include <array>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Template.h"
#include "screens/ScreenKit.h"

class UIAndroidRate : public engine::ComponentOf<UIAndroidRate> {
  public:
    using ObjRef = engine::Ref<engine::Object>;

    // The filled star of each rating 1 to 5 (index rating - 1): "StarN/Fill" under trnStars.
    std::array<ObjRef, 5> goStar;
    int minStar = 4;       // the lowest rating that opens the store page
    int selectedStar = 0;  // the chosen rating, 0 for none
    ObjRef trnStars, goClose, goPanel;

    static constexpr double CloseDelay = 0.5;  // seconds between a rating and the prompt going

    UIAndroidRate();
    const char* TypeName() const override { return "UIAndroidRate"; }
    const engine::FieldList* Fields() const override;
    void Awake() override;
    void Start() override;
    void Update() override;

    // A tap on the star of rating `id` (1 to 5); the first rating counts, later taps do nothing.
    void OnClickStar(int id);
    void OnClickClose();
    void Submit();
    // Opens the store's rating page of this app.
    void OpenUrl();
    // The store's rating page: "market://details?id=" and the package identifier.
    static std::string RatingUrl();

    // Where a finger closes the prompt (pointer pixels; empty when it is not shown).
    engine::RectF CloseButtonRect() const { return screens::PointerRect(goClose); }

    static engine::TemplatePtr Template();

  private:
    screens::OncePerFrame once_;
};
