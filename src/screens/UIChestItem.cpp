/*
 * Carries one chest from its tap to the payout of its diamonds. Start draws the amount, OnClick
 * asks the room for a key and settles at once what the chest gives, and PlayOpenSound and
 * AnimateStars follow from the clip or from timers. AnimateStars launches copies of the diamond
 * icon, and Update flies them and pays a share at each arrival. From the tap on, owed_ holds what
 * is still unpaid, so OnDestroy can pay the rest if the room goes early.
 */
#include "screens/UIChestItem.h"

#include <algorithm>

#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "screens/ScreenKit.h"
#include "screens/StoreArt.h"
#include "screens/UIChest.h"
#include "services/Services.h"

using namespace engine;
using screens::SetActive;

UIChestItem::UIChestItem() {
    Bind("OnClick", &UIChestItem::OnClick);
    Bind("PlayOpenSound", &UIChestItem::PlayOpenSound);
    Bind("AnimateStars", &UIChestItem::AnimateStars);
}

const FieldList* UIChestItem::Fields() const {
    static const auto fields = FieldSet<UIChestItem>()
                                   .Path("anim", &UIChestItem::anim)
                                   .Path("lblScore", &UIChestItem::lblScore)
                                   .Path("goStar", &UIChestItem::goStar)
                                   .Path("imgBest", &UIChestItem::imgBest)
                                   .Path("asChoice", &UIChestItem::asChoice)
                                   .Path("asOpen", &UIChestItem::asOpen)
                                   .Path("asBest", &UIChestItem::asBest);
    return &fields;
}

void UIChestItem::Awake() {
    game = GameManager::Instance;
    // OnDestroy uses this reference instead of the raw pointer, as the manager may be gone by
    // then.
    gameRef_ = game;
    // The room is expected two levels up, with the grid between. Without a UIChest there, chest
    // stays null and OnClick does nothing.
    Object* parent = GetObject().Parent();
    Object* room = parent ? parent->Parent() : nullptr;
    chest = room ? room->GetComponent<UIChest>() : nullptr;
}

void UIChestItem::Start() {
    animatedStar = 0;
    isOpened = false;
    value = 0;
    if (chest) {
        // A random amount still in the room's list; each amount goes to exactly one chest.
        auto& values = chest->itemValues;
        Random& rng = GetWorld().GetRandom();
        // Each swap leaves 0 in the slot as the mark of a taken amount: drawing 60 makes value 60
        // and the slot 0. Drawing a taken slot swaps 0 with 0, and the loop tries again.
        for (int tries = 0; tries < 200 && value == 0; ++tries) {
            int& v = values[size_t(rng.Range(0, int(values.size()) - 1))];
            std::swap(value, v);
        }
        // Should all 200 draws hit taken slots, the first amount left is used; the test on value
        // stops it after one swap.
        for (int& v : values)
            if (value == 0 && v != 0) std::swap(value, v);
    }
    if (Label* l = lblScore.Get()) l->text = std::to_string(value);
    if (Image* b = imgBest.Get()) b->GetObject().SetActive(false);
    // The chests drop in one after another.
    Object& self = GetObject();
    // The scale set so far is kept as the end size before the chest is shrunk to nothing. With
    // 0.05 s of delay per sibling, index 8 starts at 0.4 s and stands at 0.75 s.
    const Vec3 full = self.LocalScale();
    self.SetLocalScale(Vec3(0));
    Tweens::Of(GetWorld())
        .Scale(&self, full, 0.35f)
        .SetDelay(0.05f * float(self.SiblingIndex()))
        .SetEase(Ease::OutBack);
}

void UIChestItem::Play(const ObjRef& source) {
    if (Object* o = source.Get())
        if (auto* a = o->GetComponent<AudioSource>()) a->Play();
}

bool UIChestItem::Animated() const {
    const Animator* a = anim.Get();
    // An animator without a controller has no clip to run, so OnClick falls back on timers.
    return a && a->controller;
}

void UIChestItem::OnClick() {
    // isOpened is tested first, so a tap on an open chest costs no key. UseKey also sets
    // giveBestReward for this very tap and remembers the icon for FlyKey, so both must come after
    // it.
    if (isOpened || !chest || !chest->UseKey()) return;
    isOpened = true;
    chest->FlyKey(GetObject().Position(), OpenTime);
    if (chest->giveBestReward && chest->best >= 0) {
        best_ = true;
        if (Image* b = imgBest.Get()) {
            b->SetSprite(storeart::ItemPicture(chest->best));
            b->GetObject().SetActive(true);
            // Stays at scale 0 for now; without a clip, PlayOpenSound brings it to full size.
            b->GetObject().SetLocalScale(Vec3(0));
        }
        if (game) {
            // The item is granted at the tap, not at the end of the clip, so leaving the room
            // early does not lose it.
            game->skin = chest->best;
            if (game->skins && size_t(chest->best) < game->skins->size())
                (*game->skins)[size_t(chest->best)] = true;
            game->SetSweeper(0);
            if (Sweeper* s = game->sweeper.Get()) s->SetSkin(chest->best);
        }
        SetActive(goStar, false);
        if (Label* l = lblScore.Get()) l->GetObject().SetActive(false);
    } else {
        // The whole amount is owed from here on. In a chest with the best reward owed_ stays 0, so
        // its drawn amount is not paid.
        owed_ = value;
    }
    SetActive(chest->goHand, false);
    Play(asChoice);
    if (game && game->haptic) Haptics::Play(Haptics::Kind::LightImpact);
    Tweens::Of(GetWorld()).Kill(&GetObject(), true);  // a chest still dropping in stands at once
    if (Animated()) {
        anim.Get()->SetTrigger("Play");
    } else {
        Invoke("PlayOpenSound", OpenTime);
        Invoke("AnimateStars", StarsTime);
    }
    const int level = game ? game->level : 0;
    if (best_) {
        const int item = chest->best;
        Services::Report("analytics", [&] {
            Services::Analytics().Event("item_unlocked", level,
                                        Params::New().Set("item", item).Set("unlock_method", "chestroom"));
        });
    } else {
        // The score does not hold this amount yet, as it is paid on arrival: with 100 held and 60
        // won, the balance reported is 160.
        const int have = game ? game->score : 0;
        Services::Report("Transaction", [&] {
            Services::Analytics().Transaction("gem", level, value, value + have, "chest_0");
        });
    }
}

void UIChestItem::PlayOpenSound() {
    if (best_) {
        Play(asBest);
        if (game && game->haptic) Haptics::Play(Haptics::Kind::Success);
    } else {
        Play(asOpen);
    }
    if (!Animated()) {
        // Without the clip the content just shows: the amount and its diamond, or the best reward.
        for (Object* o : {goStar.Get(), lblScore.Get() ? &lblScore.Get()->GetObject() : nullptr,
                          imgBest.Get() ? &imgBest.Get()->GetObject() : nullptr})
            if (o) o->SetLocalScale(Vec3(1));
    }
}

void UIChestItem::AnimateStars() {
    if (best_) {
        if (Animator* a = anim.Get()) a->SetTrigger("Best");
        return;
    }
    Object* star = goStar.Get();
    if (!star || !chest) {
        // Nothing to fly: the amount is paid at once.
        if (chest && owed_ > 0) chest->AnimateStar(owed_);
        owed_ = 0;
        return;
    }
    Object* layer = chest->trnFly.Get() ? chest->trnFly.Get() : &GetObject();
    Object* copy = screens::FlyingCopy(*star, layer);
    GoUp(copy);
    if (auto* a = copy->GetComponent<AudioSource>()) a->Play();
    if (game && game->haptic) Haptics::Play(Haptics::Kind::Selection);
    ++animatedStar;
    // The first four calls leave the count at 1 to 4 and each book the next, 0.1 s on; the fifth
    // makes it 5 and ends the chain. Five launches match the division by 5 in Update, so change
    // both together.
    if (animatedStar <= 4) Invoke("AnimateStars", 0.1);
}

void UIChestItem::GoUp(Object* star) {
    // The target is fixed at launch. Without a counter icon it is the star's own place, so the
    // next Update counts it as arrived and pays.
    const Vec3 target = chest && chest->rtStar.Get() ? chest->rtStar.Get()->Position() : star->Position();
    flights_.push_back({star, target});
}

void UIChestItem::Update() {
    if (flights_.empty()) return;
    const float dt = GetTime().deltaTime;
    for (Flight& f : flights_) {
        Object* s = f.star.Get();
        if (!s || !s->ActiveSelf()) continue;
        const Vec3 p = s->Position();
        // Each frame covers dt * 4 of the way left, 8% at 0.02 s, so the star slows as it nears
        // the counter. The min keeps a frame longer than 0.25 s from overshooting.
        const Vec3 next = p + (f.target - p) * std::min(1.f, dt * 4);
        s->SetPosition(next);
        if (glm::length(next - f.target) < 20) {
            // Made inactive before Destroy, because the clean-up at the end of Update drops a
            // flight by that state as well as by an empty reference.
            s->SetActive(false);
            // A chest of 60 pays 12 per diamond. The room's amounts are multiples of 5, so five
            // shares clear the debt; any other amount would leave a remainder for OnDestroy.
            const int share = std::min(owed_, value / 5);
            owed_ -= share;
            if (chest) chest->AnimateStar(share);
            GetWorld().Destroy(s);
            continue;
        }
        s->SetLocalEuler(s->LocalEuler() + Vec3(0, 0, 500 * dt));
    }
    std::erase_if(flights_, [](const Flight& f) { return !f.star.Get() || !f.star.Get()->ActiveSelf(); });
}

void UIChestItem::OnDestroy() {
    // The room closed while diamonds were still on their way: they are paid now, not lost.
    GameManager* gm = gameRef_.Get();
    // Covers diamonds not yet launched too: with 60 won and two landed, 36 is paid here.
    if (owed_ > 0 && gm) gm->SetScore(owed_);
    owed_ = 0;
}
