/*
 * Runs the room as a countdown of keys: UseKey spends one for a tapped chest, and CheckButtons
 * decides what follows when the count reaches zero. The first set ends in the video offer; a
 * finished video, asked for in OnClickAd and answered in RewardCallback, refills the keys and sets
 * multi for one more refill. UIChestItem drives this by calling UseKey and then FlyKey, and pays
 * its diamonds through AnimateStar. The flags closed_ and videoPending_ hold back late or doubled
 * input, and both exit buttons lead to Close.
 */
#include "screens/UIChest.h"

#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "screens/StoreArt.h"
#include "screens/UI.h"
#include "screens/UIChestItem.h"
#include "services/Services.h"

using namespace engine;
using screens::SetActive;

namespace {

void Event(const std::string& name, const Params& params) {
    // Without a GameManager the event is reported with level 0.
    const int level = GameManager::Instance ? GameManager::Instance->level : 0;
    Services::Report("analytics", [&] { Services::Analytics().Event(name, level, params); });
}

// Rewarded placement of the first tap on the key offer; later taps take the following ones.
constexpr int kKeysPlacement = 22;

// Reads the fifth entry, hence the size check against 4. A null map, a missing key, a value of
// another type or a shorter array gives -1, which Close reads as no reason to show the unlock
// screen.
int ThemePointer(const nrbf::MapPtr& crm) {
    const nrbf::Value* v = crm ? crm->Find(std::string("AskUnlockIndex")) : nullptr;
    const nrbf::IntArray* a = v ? v->As<nrbf::IntArray>() : nullptr;
    return a && *a && (*a)->size() > 4 ? (**a)[4] : -1;
}

}  // namespace

UIChest::UIChest() {
    Bind("ShowNoThanks", &UIChest::ShowNoThanks);
    Bind("OnClickAd", &UIChest::OnClickAd);
    Bind("OnClickNoThanks", &UIChest::OnClickNoThanks);
    Bind("OnClickContinue", &UIChest::OnClickContinue);
    Bind("RewardCallback", &UIChest::RewardCallback);
    Bind("AnimateStar", &UIChest::AnimateStar);
}

const FieldList* UIChest::Fields() const {
    static const auto fields = FieldSet<UIChest>()
                                   .Path("lblScore", &UIChest::lblScore)
                                   .Path("goKeyLayer", &UIChest::goKeyLayer)
                                   .Path("adButton", &UIChest::adButton)
                                   .Path("noThanks", &UIChest::noThanks)
                                   .Path("goContinue", &UIChest::goContinue)
                                   .Path("goBestLayer", &UIChest::goBestLayer)
                                   .Path("goBest", &UIChest::goBest)
                                   .Path("goX2", &UIChest::goX2)
                                   .Path("goHand", &UIChest::goHand)
                                   .Path("imgBest", &UIChest::imgBest)
                                   .Path("imgBestOffer", &UIChest::imgBestOffer)
                                   .Path("rtStar", &UIChest::rtStar)
                                   .Path("lblReward", &UIChest::lblReward)
                                   .Path("lblPlus", &UIChest::lblPlus)
                                   .Path("trnChests", &UIChest::trnChests)
                                   .Path("trnFly", &UIChest::trnFly)
                                   .Path("anim", &UIChest::anim);
    return &fields;
}

void UIChest::Awake() {
    game = GameManager::Instance;
    // The key icons are "Key0".."Key2" of the key layer.
    for (size_t i = 0; i < activeKeys.size(); ++i)
        activeKeys[i] = goKeyLayer.Get() ? goKeyLayer.Get()->FindChild("Key" + std::to_string(i)) : nullptr;
    screens::LocaliseLabels(GetObject());
    for (const ObjRef* o : {&noThanks, &adButton, &goContinue, &goX2}) SetActive(*o, false);
    if (Label* l = lblReward.Get()) l->text.clear();
}

void UIChest::Start() {
    if (game) {
        // The three keys are spent on entering.
        game->key = 0;
        game->keyLevel = 0;
    }
    multi = isRewarded = giveBestReward = false;
    totalUsedKey = addClickCount = 0;
    key = 3;
    best = -1;
    std::vector<int> candidates;
    for (int id = 18; id <= 24; ++id) {
        // An id past the end of the skins list counts as not owned, and so does every id when
        // there is no game or no list.
        const bool owned =
            game && game->skins && size_t(id) < game->skins->size() && (*game->skins)[size_t(id)];
        if (!owned) candidates.push_back(id);
    }
    if (!candidates.empty()) {
        best = candidates[size_t(GetWorld().GetRandom().Range(0, int(candidates.size()) - 1))];
        for (Image* img : {imgBest.Get(), imgBestOffer.Get()})
            if (img) img->SetSprite(storeart::ItemPicture(best));
    } else {
        SetActive(goBest, false);
        for (Image* img : {imgBest.Get(), imgBestOffer.Get()})
            if (img) img->GetObject().SetActive(false);
        // The offer's picture sits in a glow of its own.
        if (Image* img = imgBestOffer.Get())
            if (Object* holder = img->GetObject().Parent()) holder->SetActive(false);
        // Two sets of three keys are all the offer holds once no item is left to win.
        if (Label* l = lblPlus.Get()) l->text = "+ 6";
    }
    SetActive(adButton, false);
    // The pulse loops without end; UIChestItem::OnClick hides the hand when a chest is opened.
    if (Object* hand = goHand.Get())
        Tweens::Of(GetWorld()).Scale(hand, hand->LocalScale() * 0.85f, 0.45f).SetLoops(-1, LoopType::Yoyo);
    Event("chest_room_shown", Params::New());
    // A bare room (its template missing) has no chests to open: it closes.
    if (!trnChests.Get()) Close(false);
}

void UIChest::Update() {
    if (game)
        if (Label* l = lblScore.Get())
            if (std::string s = std::to_string(game->score); l->text != s) l->text = s;
    World& w = GetWorld();
    // The second control is tried only if the first call returns false, so the offer comes before
    // continue.
    if (screens::MainPressed(w))
        screens::ClickIfShown(adButton) || screens::ClickIfShown(goContinue);
    else if (screens::BackPressed(w))
        screens::ClickIfShown(noThanks) || screens::ClickIfShown(goContinue);
}

std::vector<UIChestItem*> UIChest::Chests() const {
    std::vector<UIChestItem*> out;
    if (Object* grid = trnChests.Get())
        for (Object* c : grid->Children())
            if (auto* item = c->GetComponent<UIChestItem>()) out.push_back(item);
    return out;
}

bool UIChest::UseKey() {
    if (closed_ || key < 1) return false;
    // Icons go in array order: key 3 takes index 0, key 2 index 1 and key 1 index 2, and the check
    // above keeps the index in that range. The icon is remembered because FlyKey, called after
    // this, needs it once key has changed.
    spentKey_ = activeKeys[size_t(3 - key)];
    SetActive(spentKey_, false);
    --key;
    ++totalUsedKey;
    CheckButtons();
    // Worked out after CheckButtons, which clears multi and puts key back to 3 when the second set
    // runs out, so that tap cannot match a rewardKey of 0 to 2. In the last set the taps leave key
    // at 2, 1 and 0: a rewardKey of 2 means the first of them, 0 the last.
    giveBestReward = !multi && best >= 0 && isRewarded && rewardKey == key;
    return true;
}

void UIChest::FlyKey(Vec3 target, float seconds) {
    Object* icon = spentKey_.Get();
    Object* layer = trnFly.Get();
    // Without an icon or a layer the key is still spent, just with no flight.
    if (!icon || !layer) return;
    // A copy on the flying layer: it dies with the room, and so do its tweens.
    // At full size: the icon itself may be popping in again as the next set.
    Object* copy = screens::FlyingCopy(*icon, layer, 1.f);
    Tweens& tw = Tweens::Of(GetWorld());
    tw.Move(copy, target, seconds).SetEase(Ease::InQuad);
    tw.Scale(copy, 0.5f, seconds);
    tw.Rotate(copy, Vec3(0, 0, 180), seconds, RotateMode::Beyond360);
    // The copy is looked up again on arrival, in case it has gone before then.
    Ref<Object> flying = copy;
    tw.DelayedCall(copy, seconds, [flying] {
        if (Object* o = flying.Get()) o->GetWorld().Destroy(o);
    });
}

void UIChest::PopKeys() {
    Tweens& tw = Tweens::Of(GetWorld());
    // The icons start at 0, 0.12 and 0.24 s, so the last is at full size after 0.54 s. A missing
    // icon takes up no delay.
    float delay = 0;
    for (auto& k : activeKeys) {
        Object* o = k.Get();
        if (!o) continue;
        o->SetActive(true);
        o->SetLocalScale(Vec3(0));
        tw.Scale(o, 1.f, 0.3f).SetEase(Ease::OutBack).SetDelay(delay);
        delay += 0.12f;
    }
}

// Does nothing until a set runs out. With a finished video the run is: 3 keys used, the offer
// appears; 6 used with multi set, key goes back to 3; 9 used, which is above 7, continue appears.
void UIChest::CheckButtons() {
    if (key != 0) return;
    if (multi) {
        // The second extra set.
        multi = false;
        key = 3;
        SetActive(goX2, false);
        PopKeys();
    } else if (totalUsedKey > 7) {
        SetActive(goContinue, true);
        for (const ObjRef* o : {&goX2, &goHand, &goKeyLayer}) SetActive(*o, false);
    } else {
        SetActive(goKeyLayer, false);
        SetActive(adButton, true);
        // The decline button follows the offer after three seconds, unless RewardCallback or Close
        // cancels the call.
        Invoke("ShowNoThanks", 3);
    }
}

// Reached from the timer and from RewardCallback. A timer that runs out during a video has no
// effect here, which is why a failed video has to call this again.
void UIChest::ShowNoThanks() {
    if (!closed_ && !videoPending_ && screens::IsShown(adButton)) SetActive(noThanks, true);
}

void UIChest::AnimateStar(int val) {
    // The label is not touched here: Update picks up the new score.
    if (game) game->SetScore(val);
    if (Animator* a = anim.Get()) a->SetTrigger("Star");
}

void UIChest::OnClickAd() {
    // The once_ check comes last, so a tap refused by the other checks does not use it up. The
    // other two click handlers share it, so they cannot both act on the same frame as this one.
    if (closed_ || videoPending_ || !game || !once_.Take(GetTime().frameCount)) return;
    // Set before ShowRewarded, because RewardCallback drops an answer while the flag is false,
    // even one that arrives during the call.
    videoPending_ = true;
    // The first accepted tap asks for placement 22, the next for 23; the count rises whether or
    // not the video is then finished.
    const int placement = kKeysPlacement + addClickCount;
    ++addClickCount;
    // The item is reported as "-1" when Start found nothing left to win.
    Event("get6key_tapped", Params::New().Set("shown_item", std::to_string(best)));
    game->ShowRewarded(placement, this, "RewardCallback");
}

void UIChest::RewardCallback(int result) {
    // Only the answer to the video this room asked for counts, and it gives its keys once.
    if (!videoPending_ || closed_) return;
    // Cleared before ShowNoThanks below, which does nothing while a video is pending.
    videoPending_ = false;
    if (result != int(Global::RewardedResult::Finished)) {
        isRewarded = false;
        // The decline button waited for the video to end.
        if (!IsInvoking("ShowNoThanks")) ShowNoThanks();
        return;
    }
    isRewarded = !isRewarded;
    rewardKey = GetWorld().GetRandom().Range(0, 2);
    // Three keys with multi set stand for six: this set, and one refill by CheckButtons, which
    // clears multi.
    key = 3;
    multi = true;
    SetActive(goX2, true);
    // CheckButtons hid the layer along with showing the offer, so it must be shown again for the
    // icons to be seen.
    SetActive(goKeyLayer, true);
    PopKeys();
    SetActive(adButton, false);
    SetActive(noThanks, false);
    CancelInvoke("ShowNoThanks");
    if (Object* x2 = goX2.Get()) Tweens::Of(GetWorld()).PunchScale(x2, Vec3(0.4f), 0.6f, 6, 1);
}

void UIChest::OnClickNoThanks() {
    if (closed_ || videoPending_ || !once_.Take(GetTime().frameCount)) return;
    Event("get6key_skipped", Params::New().Set("shown_item", std::to_string(best)));
    Close(true);
}

void UIChest::OnClickContinue() {
    if (closed_ || videoPending_ || !once_.Take(GetTime().frameCount)) return;
    Close(false);
}

void UIChest::Close(bool isNoThanks) {
    (void)isNoThanks;  // both ways out lead on alike
    // Without a game there is nowhere to lead, and the room stays open. The flag is set before
    // another screen is asked for, so a second Close or a late tap on a chest has no effect.
    if (closed_ || !game) return;
    closed_ = true;
    CancelInvoke("ShowNoThanks");
    const int finished = game->level - 1;
    UI* ui = game->ui.Get();
    // At level 1 finished is 0, and 0 % n is 0 for any interval, so without this test the unlock
    // screen would look due before a level was done.
    if (ui && game->level > 1) {
        const bool all = screens::RecordBool(game->unlocked, "All");
        if ((finished % Global::UnlockLevel == 0 && !all) ||
            (finished % Global::UnlockThemeLevel == 0 && ThemePointer(game->crm) != -1)) {
            ui->ShowUnlock();
            return;
        }
    }
    game->StartNextLevel();
}

RectF UIChest::MainButtonRect() const {
    if (closed_ || videoPending_) return {};
    // Takes the first unopened chest in child order. If keys are left but no chest is closed, the
    // search goes on to the buttons.
    if (key > 0)
        for (UIChestItem* c : Chests())
            if (!c->isOpened) return screens::PointerRect(ObjRef(&c->GetObject()));
    for (const ObjRef* o : {&adButton, &goContinue, &noThanks})
        if (screens::IsShown(*o)) return screens::PointerRect(*o);
    return {};
}

TemplatePtr UIChest::Template() {
    return screens::LoadScreen("UIChest", [](Object& root) { root.AddComponent<UIChest>(); });
}
