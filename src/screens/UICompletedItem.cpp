/*
 * Sets up a progress slot once, in Start, from the game's level and the slot's id. Awake hides the
 * four marks first, so Start has only to show those that apply. The slot of the level just
 * completed also runs two tween sequences, and the end of the tick's sequence starts the punch on
 * its bonus or gift mark.
 */
#include "screens/UICompletedItem.h"

#include <algorithm>

#include "core/GameManager.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "screens/ScreenKit.h"

using namespace engine;

const FieldList* UICompletedItem::Fields() const {
    static const auto fields = FieldSet<UICompletedItem>()
                                   .Path("goCheck", &UICompletedItem::goCheck)
                                   .Path("goGift", &UICompletedItem::goGift)
                                   .Path("goBonus", &UICompletedItem::goBonus)
                                   .Path("goSun", &UICompletedItem::goSun)
                                   .Value("id", &UICompletedItem::id);
    return &fields;
}

int UICompletedItem::BlockStart(int completed) {
    // Taking 1 off first keeps 14 in its block: 13 / 7 is 1, giving 8, while 15 gives 15.
    return 7 * ((std::max(completed, 1) - 1) / 7) + 1;
}

void UICompletedItem::Awake() {
    game = GameManager::Instance;
    for (const auto* o : {&goCheck, &goGift, &goBonus, &goSun}) screens::SetActive(*o, false);
}

void UICompletedItem::Start() {
    if (!game) return;
    const int c = game->level - 1;
    // At level 11, c is 10 and the block starts at 8: id 2 is level 10, ticked and animated, and
    // id 3 has no tick. At level 1, c is 0 and no slot matches it, so nothing animates.
    const int n = BlockStart(c) + id;
    screens::SetActive(goCheck, c >= n);
    if (HasBonus(n))
        screens::SetActive(goBonus, true);
    else if (HasGift(n))
        screens::SetActive(goGift, true);
    if (n != c) return;
    Tweens& tw = Tweens::Of(GetWorld());
    if (Object* sun = goSun.Get()) {
        sun->SetLocalScale(Vec3(0));
        sun->SetActive(true);
        TweenRef seq = tw.Sequence(sun);
        seq.Append(tw.Scale(sun, 1.2f, 0.2f));
        seq.Append(tw.Scale(sun, 0.f, 0.4f));
    }
    Object* check = goCheck.Get();
    if (!check) return;
    check->SetLocalScale(Vec3(0));
    Object* mark = HasBonus(c) ? goBonus.Get() : HasGift(c) ? goGift.Get() : nullptr;
    // Looked up again when the tick's sequence ends, 0.6 s on, as the mark may be gone by then.
    Ref<Object> markRef = mark;
    TweenRef seq = tw.Sequence(check);
    seq.Append(tw.Scale(check, 1.2f, 0.2f));
    seq.Append(tw.Scale(check, 0.8f, 0.4f));
    seq.OnComplete([markRef] {
        Object* m = markRef.Get();
        if (!m) return;
        Tweens::Of(m->GetWorld()).PunchScale(m, Vec3(0.2f), 2, 3, 1).SetLoops(10).SetDelay(0.2f);
    });
}
