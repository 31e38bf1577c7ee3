/*
 * Runs a banner's life through calls made by name: BannerAwake hides it and schedules "Show", then
 * BannerShow turns it on and either leaves its removal to the animation or schedules "OnRemove".
 * The component must bind both names, as BannerScreen does.
 */
#include "screens/BannerKit.h"

#include "engine/anim/Animator.h"
#include "engine/scene/World.h"
#include "localisation/Language.h"
#include "screens/ScreenKit.h"

using namespace engine;

namespace screens {

void BannerAwake(Component& banner, const Ref<Label>& title, const char* key) {
    if (Label* l = title.Get()) {
        const Language* lang = FindLanguage(banner.GetWorld());
        if (lang && !lang->isLatinFont && !lang->font.empty()) l->font = lang->font;
        l->text = Tr(banner.GetWorld(), key);
    }
    banner.GetObject().SetActive(false);
    banner.Invoke("Show", 0.01);
}

void BannerShow(Component& banner, double hold) {
    Object& o = banner.GetObject();
    // This arrives from a timer, so the object may already be marked for removal and must not be
    // shown again.
    if (o.IsDestroyed()) return;
    o.SetActive(true);
    if (!o.GetComponent<Animator>()) banner.Invoke("OnRemove", hold);
}

void BannerPlaySound(const Ref<AudioSource>& sound) {
    if (AudioSource* s = sound.Get()) s->Play();
}

void BannerRemove(Component& banner) {
    Object& o = banner.GetObject();
    if (o.IsDestroyed()) return;
    o.SetActive(false);
    banner.GetWorld().Destroy(&o);
}

}  // namespace screens
