// Colour tweens on the engine's coloured things: UI graphics, materials and canvas groups.
#include "engine/render/Material.h"
#include "engine/time/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace engine {

namespace {

// Reads and writes a component's colour while it lives; a destroyed one reads as white and takes no
// writes (its object's tweens die with it at the end of the frame).
template <class T>
std::function<engine::Color()> Getter(T* c, engine::Color T::*field) {
    Ref<T> ref(c);
    return [ref, field]() -> engine::Color { return ref ? ref.Get()->*field : engine::Color{1, 1, 1, 1}; };
}
template <class T>
std::function<void(const engine::Color&)> Setter(T* c, engine::Color T::*field) {
    Ref<T> ref(c);
    return [ref, field](const engine::Color& v) {
        if (ref) ref.Get()->*field = v;
    };
}

}  // namespace

TweenRef Tweens::Color(Graphic* graphic, engine::Color to, float duration) {
    if (!graphic) return Color(nullptr, nullptr, nullptr, to, duration);
    return Color(&graphic->GetObject(), Getter(graphic, &Graphic::color), Setter(graphic, &Graphic::color),
                 to, duration);
}

TweenRef Tweens::Fade(Graphic* graphic, float alpha, float duration) {
    if (!graphic) return Fade(nullptr, nullptr, nullptr, alpha, duration);
    return Fade(&graphic->GetObject(), Getter(graphic, &Graphic::color), Setter(graphic, &Graphic::color),
                alpha, duration);
}

TweenRef Tweens::Color(Object* owner, std::shared_ptr<Material> material, engine::Color to, float duration) {
    if (!material) return Color(owner, nullptr, nullptr, to, duration);
    return Color(
        owner, [material] { return material->color; },
        [material](const engine::Color& c) { material->color = c; }, to, duration);
}

TweenRef Tweens::Fade(Object* owner, std::shared_ptr<Material> material, float alpha, float duration) {
    if (!material) return Fade(owner, nullptr, nullptr, alpha, duration);
    return Fade(
        owner, [material] { return material->color; },
        [material](const engine::Color& c) { material->color = c; }, alpha, duration);
}

TweenRef Tweens::Fade(CanvasGroup* group, float alpha, float duration) {
    if (!group) return Fade(nullptr, nullptr, nullptr, alpha, duration);
    Ref<CanvasGroup> ref(group);
    return Fade(
        &group->GetObject(),
        [ref] {
            return engine::Color{1, 1, 1, ref ? ref.Get()->alpha : 1.f};
        },
        [ref](const engine::Color& c) {
            if (ref) ref.Get()->alpha = c.a;
        },
        alpha, duration);
}

}  // namespace engine
