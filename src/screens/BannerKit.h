#pragma once
// What the two banners laid over the HUD when play starts on a special level (UIBonus, UIChallengeSpot)
// share: the title, the restart of their animation and their removal.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"
#include "engine/ui/Graphic.h"

namespace screens {

// The banner's creation: the title shows the translated key, in the language's font unless the
// language uses the Latin one (then the banner keeps its own display face); the banner hides itself
// and shows itself again 0.01 s later (`Show`), which starts its animation from the beginning.
void BannerAwake(engine::Component& banner, const engine::Ref<engine::Label>& title, const char* key);
// Shows the banner again; one without an animator (a bare banner) removes itself after `hold`
// seconds of game time.
void BannerShow(engine::Component& banner, double hold);
void BannerPlaySound(const engine::Ref<engine::AudioSource>& sound);
// Hides the banner and removes it.
void BannerRemove(engine::Component& banner);

}  // namespace screens
