/*
 * Runs the store's paged tabs and the timed draw that unlocks a random item. A draw is started by
 * diamonds (PayDraw) or by a rewarded video (RequestVideo, then VideoAnswer in the callback); both
 * lead to StartSelection, which moves a cursor with ChangeSelection until FinishSelection gives
 * out the item under it or returns the payment. isRandomSelecting, videoPending_ and closed_ keep
 * these paths from overlapping, and SetButtons redraws the buttons from them. Timers and callbacks
 * are found by the names bound in the constructor. Closing first settles any part of the video
 * bonus still being counted up.
 */
#include "screens/UIStore.h"

#include <algorithm>
#include <functional>

#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/UiSystem.h"
#include "screens/ScrollSanp.h"
#include "screens/StoreArt.h"
#include "screens/UI.h"
#include "screens/UIStoreItem.h"
#include "services/Services.h"

using namespace engine;
using screens::SetActive;

namespace {

// Store names of the tabs in the draw reports; the animals tab has no draw.
const std::array<const char*, 6> kGemStoreNames{"skins", "colors", "", "themes", "heroes", "balls"};
const std::array<const char*, 6> kVideoStoreNames{"skins", "colors", "", "", "heroes", "balls"};
const std::array<const char*, 6> kTabEvents{"store_skins_tapped",   "store_colors_tapped",
                                            "store_animals_tapped", "store_themes_tapped",
                                            "store_heroes_tapped",  "store_balls_tapped"};
constexpr int kDrawToken = 21;       // attribution: a draw paid with diamonds
constexpr int kItemTokenBase = 32;   // attribution: an item equipped or won, plus its tab
constexpr int kChangeTries = 12;     // slots the draw cursor tries per step
constexpr double kCursorStep = 0.1;  // seconds per draw step
constexpr double kPayoutStep = 0.01;

void Track(int token) {
    if (token < 0 || token >= Global::AttributionTokenCount) return;
    Services::Report("attribution",
                     [token] { Services::Attribution().Track(Global::attributionToken[size_t(token)]); });
}

// The amount is signed, negative for a spend, and the final amount is the balance once it is
// applied: a 3000 draw from 7000 diamonds reports -3000 and 4000.
void Transaction(int level, int amount, int finalAmount, const std::string& source) {
    Services::Report("Transaction",
                     [&] { Services::Analytics().Transaction("gem", level, amount, finalAmount, source); });
}

}  // namespace

UIStore::UIStore() {
    for (int id = 0; id < Global::StoreItemCount; ++id) skins[size_t(id)] = storeart::ItemSprite(id);
    // Invoke, CancelInvoke, IsInvoking and the rewarded-video callback refer to these methods by
    // text, so a renamed binding needs the same change wherever its string is used.
    Bind("OnClickTab", &UIStore::OnClickTab);
    Bind("OnClickCoin", &UIStore::OnClickCoin);
    Bind("OnClickTheme", &UIStore::OnClickTheme);
    Bind("OnClickHero", &UIStore::OnClickHero);
    Bind("OnClickRewarded", &UIStore::OnClickRewarded);
    Bind("OnClickRewardedWithoutCoin", &UIStore::OnClickRewardedWithoutCoin);
    Bind("OnClickClose", &UIStore::OnClickClose);
    Bind("RewardCallback", &UIStore::RewardCallback);
    Bind("RewardCallbackWithoutCoin", &UIStore::RewardCallbackWithoutCoin);
    Bind("SetTabs", &UIStore::SetTabs);
    Bind("ChangeSelection", &UIStore::ChangeSelection);
    Bind("FinishSelection", &UIStore::FinishSelection);
    Bind("SetScore", &UIStore::SetScore);
    Bind("GoTab", &UIStore::GoTab);
}

const FieldList* UIStore::Fields() const {
    static const auto fields = [] {
        auto f = FieldSet<UIStore>()
                     .Path("lblScore", &UIStore::lblScore)
                     .Path("scrollSnap", &UIStore::scrollSnap)
                     .Path("imgBtnCoin", &UIStore::imgBtnCoin)
                     .Path("imgBtnTheme", &UIStore::imgBtnTheme)
                     .Path("imgBtnHero", &UIStore::imgBtnHero)
                     .Path("imgBtnRewarded", &UIStore::imgBtnRewarded)
                     .Path("imgBtnRewarded2", &UIStore::imgBtnRewarded2)
                     .Path("btnCoin", &UIStore::btnCoin)
                     .Path("btnTheme", &UIStore::btnTheme)
                     .Path("btnHero", &UIStore::btnHero)
                     .Path("btnRewarded", &UIStore::btnRewarded)
                     .Path("btnRewarded2", &UIStore::btnRewarded2)
                     .Path("goUnlockInChest", &UIStore::goUnlockInChest)
                     .Path("anim", &UIStore::anim)
                     .Path("rctArrow", &UIStore::rctArrow)
                     .Path("rctScore", &UIStore::rctScore);
        for (int t = 0; t < TabCount; ++t) {
            static const std::array<std::string, TabCount> keys{"imgTab0", "imgTab1", "imgTab2",
                                                                "imgTab3", "imgTab4", "imgTab5"};
            // t is captured by value so that each reader fills its own tab's slot after the loop
            // has moved on.
            f.Custom(keys[size_t(t)].c_str(), [t](UIStore& s, const nlohmann::json& v, const FieldReader& r) {
                if (!v.is_string()) return r.Bad("imgTab" + std::to_string(t), "a path");
                FieldSet<UIStore>::DeferPath<Image>(
                    r, "imgTab" + std::to_string(t), v.get<std::string>(), Ref<UIStore>(&s),
                    [t](UIStore& self, Image* img) { self.imgTab[size_t(t)] = img; });
            });
        }
        return f;
    }();
    return &fields;
}

void UIStore::Awake() {
    game = GameManager::Instance;
    // The layout's own height is noted before PlaceScore can move the counter, since that is the
    // value it returns to on a tall screen.
    if (RectTransform* r = rctScore.Get()) scoreY_ = r->AnchoredPosition().y;
    PlaceScore();
    screens::LocaliseLabels(GetObject());
}

void UIStore::PlaceScore() {
    // A wide screen: the diamond counter moves up beside the title (and back when the window turns).
    const UiSystem& ui = GetWorld().Sys<UiSystem>();
    // 1920 by 1080 gives 0.56 and counts as wide; 1080 by 1920 gives 1.78 and does not. A width of
    // 0 is ruled out first, which also avoids the division.
    const bool wide = ui.ScreenWidth() > 0 && float(ui.ScreenHeight()) / float(ui.ScreenWidth()) < 1.4f;
    if (RectTransform* r = rctScore.Get(); r && r->AnchoredPosition().y != (wide ? -52.f : scoreY_))
        r->SetAnchoredY(wide ? -52.f : scoreY_);
}

void UIStore::Start() {
    skinCost = 3000;
    themeCost = 6000;
    heroCost = 6000;
    randomSelectId = -1;
    if (game) {
        score = game->score;
        screens::SetRecordBool(game->tip, "NewStore", false);
    }
    if (Label* l = lblScore.Get()) l->text = std::to_string(std::max(0, score));
    SetActive(goUnlockInChest, false);
    rwUnlocked = false;
    isRandomSelecting = false;
    // The items: every object tagged "StoreItem" that carries an item, by its id.
    std::function<void(Object&)> visit = [&](Object& o) {
        if (o.tag == "StoreItem")
            if (auto* item = o.GetComponent<UIStoreItem>();
                item && item->id >= 0 && item->id < Global::StoreItemCount) {
                items[size_t(item->id)] = item;
                item->store = this;
            }
        for (Object* c : o.Children()) visit(*c);
    };
    visit(GetObject());
    CheckUnlocked();
    if (game && game->storeTabId >= 0) Invoke("GoTab", 0.2);
    // A bare screen (its template missing) has nothing to show: back to the start screen.
    if (!scrollSnap.Get()) OnClickClose();
}

void UIStore::Update() {
    PlaceScore();
    if (game && game->score != score) {
        score = game->score;
        if (Label* l = lblScore.Get()) l->text = std::to_string(score);
        SetButtons();
    }
    World& w = GetWorld();
    if (screens::BackPressed(w)) {
        OnClickClose();
    } else if (screens::MainPressed(w)) {
        // One press clicks one button, the first in this order that is shown and enabled.
        // MainButtonRect searches in the same order, so the two must change together for a tap
        // there to mean the same button.
        for (const BtnRef* b : {&btnCoin, &btnTheme, &btnHero, &btnRewarded, &btnRewarded2})
            if (Button* btn = b->Get();
                btn && btn->GetObject().ActiveInHierarchy() && btn->IsInteractable()) {
                btn->Click();
                break;
            }
    }
}

void UIStore::OnDestroy() {
    // Closed during the video bonus's count-up: what is still owed is paid now.
    FinishPayout();
}

// The result is used as an array index throughout, so a page outside the tabs is clamped and a
// screen without a pager counts as tab 0.
int UIStore::ActiveTab() const {
    const ScrollSanp* s = scrollSnap.Get();
    return s ? std::clamp(s->activePage, 0, TabCount - 1) : 0;
}

bool UIStore::Owned(int id) const {
    return game && screens::ArrayBool(game->skins, size_t(id));
}

void UIStore::SetOwned(int id) {
    if (!game || id < 0 || id >= Global::StoreItemCount) return;
    // A save from an older build may hold fewer entries: widen it, keeping what is owned.
    if (!game->skins) game->skins = std::make_shared<std::vector<bool>>();
    if (game->skins->size() < size_t(Global::StoreItemCount))
        game->skins->resize(size_t(Global::StoreItemCount), false);
    (*game->skins)[size_t(id)] = true;
}

// These ids are left out of every draw even when unowned, so a tab where only they remain counts
// as finished and its buttons are disabled.
bool UIStore::NeverAvailable(int id) {
    return id == 25 || id == 26 || id == 34 || id == 35 || id == 42 || id == 43 || id == 44;
}

bool UIStore::Drawable(int id) const {
    return id >= 0 && id < Global::StoreItemCount && !Owned(id) && !NeverAvailable(id);
}

// pageAvaiable is a stored answer, not a live one: run this after any change in ownership, or
// PayDraw and RequestVideo would judge by the old state.
void UIStore::CheckUnlocked() {
    for (int t = 0; t < TabCount; ++t) {
        bool any = false;
        // Ids run tab after tab, TabSize to each, so tab t starts at t * TabSize. Drawable also
        // turns down ids past the item count, which covers a short last tab.
        for (int id = t * TabSize; id < t * TabSize + TabSize; ++id) any |= Drawable(id);
        pageAvaiable[size_t(t)] = any;
    }
    SetButtons();
}

void UIStore::SetTabs() {
    const int tab = ActiveTab();
    for (int t = 0; t < TabCount; ++t)
        if (Image* img = imgTab[size_t(t)].Get()) img->SetSprite(sprTab[t == tab ? 1 : 0]);
    // The mark is the active tab's child, placed under it by the layout in either orientation.
    if (Image* head = imgTab[size_t(tab)].Get(); head && rctArrow.Get())
        rctArrow.Get()->GetObject().SetParent(&head->GetObject(), false);
    SetButtons();
}

void UIStore::SetButtons() {
    const std::array<std::pair<BtnRef*, ImgRef*>, 5> all{{{&btnCoin, &imgBtnCoin},
                                                          {&btnTheme, &imgBtnTheme},
                                                          {&btnHero, &imgBtnHero},
                                                          {&btnRewarded, &imgBtnRewarded},
                                                          {&btnRewarded2, &imgBtnRewarded2}}};
    // Everything is switched off first, so each branch below needs to name only the buttons its
    // tab shows.
    for (auto [btn, img] : all) {
        if (Button* b = btn->Get()) {
            b->interactable = false;
            b->GetObject().SetActive(false);
        }
        if (Image* i = img->Get()) i->SetSprite(sprBtn[0]);
    }
    SetActive(goUnlockInChest, false);
    // While a draw runs or a video is awaited, the buttons stay shown but do nothing.
    const bool idle = !isRandomSelecting && !videoPending_ && !closed_;
    // During a draw the buttons belong to the tab being drawn, even if the pager has not settled
    // there yet. drawTab_ must be set before this runs, as it is -1 between draws.
    const int tab = isRandomSelecting ? drawTab_ : ActiveTab();
    const bool open = pageAvaiable[size_t(tab)];
    const int diamonds = game ? game->score : 0;
    auto show = [&](BtnRef& btn, ImgRef& img, bool enabledLook, bool interactable) {
        if (Button* b = btn.Get()) {
            b->GetObject().SetActive(true);
            b->interactable = interactable && idle;
        }
        if (Image* i = img.Get()) i->SetSprite(sprBtn[enabledLook && idle ? 1 : 0]);
    };
    if (tab == 0 || tab == 1) {
        show(btnCoin, imgBtnCoin, diamonds >= skinCost && open, diamonds >= skinCost && open);
        show(btnRewarded, imgBtnRewarded, open, open);
    } else if (tab == 2) {
        SetActive(goUnlockInChest, true);
    } else if (tab == 3) {
        // On this tab and the ones below, too few diamonds change only the picture: the button
        // still takes taps, and PayDraw turns them down. For skins and colors the coin button is
        // disabled as well.
        show(btnTheme, imgBtnTheme, diamonds >= themeCost && open, open);
    } else {
        show(btnRewarded2, imgBtnRewarded2, open, open);
        show(btnHero, imgBtnHero, diamonds >= heroCost && open, open);
    }
}

void UIStore::OnClickTab(int id) {
    if (isRandomSelecting || closed_ || id < 0 || id >= TabCount) return;
    if (ScrollSanp* s = scrollSnap.Get()) s->GoPage(id);
    Event(kTabEvents[size_t(id)], "", "");
}

void UIStore::PayDraw(int cost, const char* source) {
    // once_ is asked last, so a tap already refused by the other checks does not use up the
    // frame's one turn.
    if (!game || closed_ || isRandomSelecting || videoPending_ || !once_.Take(GetTime().frameCount)) return;
    if (game->score < cost) return;
    const int tab = ActiveTab();
    // Nothing left to win on this tab: nothing is taken.
    if (!pageAvaiable[size_t(tab)]) return;
    game->SetScore(-cost);
    // StartSelection may end the draw before it returns, and FinishSelection pays back from this
    // value, so it must be set first.
    paidCost_ = cost;
    StartSelection();
    Track(kDrawToken);
    Transaction(game->level, -cost, game->score, source);
    CallMallowEvent();
    // Still in time for FinishSelection's report: the first cursor step can end a draw only with
    // nothing won, and any win comes from a later timer.
    rwUnlocked = false;
}

void UIStore::OnClickCoin() {
    PayDraw(skinCost, ActiveTab() == 1 ? "store_unlock_random_color" : "store_unlock_random_skin");
}

void UIStore::OnClickTheme() {
    PayDraw(themeCost, "store_unlock_random_theme");
}

void UIStore::OnClickHero() {
    PayDraw(heroCost, ActiveTab() == 5 ? "store_unlock_random_ball" : "store_unlock_random_hero");
}

void UIStore::RequestVideo(const char* callback) {
    if (!game || closed_ || isRandomSelecting || videoPending_ || !once_.Take(GetTime().frameCount)) return;
    if (!pageAvaiable[size_t(ActiveTab())]) return;
    // The pending flag and the tab are stored before the video is requested, because VideoAnswer
    // rejects an answer that finds the flag clear.
    videoPending_ = true;
    videoTab_ = ActiveTab();
    SetButtons();
    const int tab = videoTab_;
    Services::Report("social", [] { Services::Social().LogAppEvent("StoreRewarded", std::nullopt); });
    Event("rw_unlock_random_tapped", "store_name", kVideoStoreNames[size_t(tab)]);
    game->ShowRewarded(RewardedPlacement, this, callback);
}

void UIStore::OnClickRewarded() {
    RequestVideo("RewardCallback");
}

void UIStore::OnClickRewardedWithoutCoin() {
    RequestVideo("RewardCallbackWithoutCoin");
}

bool UIStore::VideoAnswer(int result) {
    // Only the answer to a video this screen asked for counts, once, and not after it closed.
    if (!videoPending_ || closed_ || GetObject().IsDestroyed() || !game) return false;
    videoPending_ = false;
    SetButtons();
    if (result == int(Global::RewardedResult::Finished)) return true;
    // Without this the next draw paid with diamonds would run on the video's tab, because
    // StartSelection prefers videoTab_ whenever it is set.
    videoTab_ = -1;
    return false;
}

void UIStore::RewardCallback(int result) {
    if (!VideoAnswer(result)) return;
    const int tab = videoTab_;
    // The whole bonus is reported at once, while the balance climbs by 10 every 0.01 s, so the
    // final amount is worked out rather than read from the score.
    Transaction(game->level, VideoBonus, game->score + VideoBonus,
                tab == 1 ? "store_rw_unlock_random_color" : "store_rw_unlock_random_skin");
    paidCost_ = 0;
    StartSelection();
    if (Animator* a = anim.Get()) a->SetTrigger("Score");
    rewardScore = 0;
    InvokeRepeating("SetScore", 0, kPayoutStep);
    rwUnlocked = true;
}

void UIStore::RewardCallbackWithoutCoin(int result) {
    if (!VideoAnswer(result)) return;
    paidCost_ = 0;
    StartSelection();
    rwUnlocked = true;
}

void UIStore::SetScore() {
    if (!game || rewardScore >= VideoBonus) {
        CancelInvoke("SetScore");
        return;
    }
    game->SetScore(10);
    rewardScore += 10;
    if (rewardScore >= VideoBonus) CancelInvoke("SetScore");
}

void UIStore::FinishPayout() {
    // A scheduled SetScore is the sign that something is owed, so a second call, such as OnDestroy
    // after OnClickClose, pays nothing more. With 120 paid so far, VideoBonus - 120 is added in
    // one go.
    if (!IsInvoking("SetScore")) return;
    CancelInvoke("SetScore");
    if (game && rewardScore < VideoBonus) game->SetScore(VideoBonus - rewardScore);
    rewardScore = VideoBonus;
}

// Holding switches off the scroll view, drops a drag in progress and returns to the drawn tab, so
// drawTab_ must already be set. Release only switches the scroll view back on.
void UIStore::HoldPager(bool hold) {
    ScrollSanp* s = scrollSnap.Get();
    if (!s) return;
    if (auto* scroll = s->GetObject().GetComponent<ScrollRect>()) scroll->SetEnabled(!hold);
    if (hold) {
        s->isDragging = false;
        s->GoPage(drawTab_);
    }
}

void UIStore::StartSelection() {
    randomSelectId = -1;
    isRandomSelecting = true;
    // A video's draw belongs to the tab it was asked for on, wherever the pager went meanwhile.
    drawTab_ = videoTab_ >= 0 ? videoTab_ : ActiveTab();
    videoTab_ = -1;
    HoldPager(true);
    SetButtons();
    ChangeSelection();
    if (!isRandomSelecting) return;  // nothing to win: ended (and paid back) at once
    InvokeRepeating("ChangeSelection", kCursorStep, kCursorStep);
    // The item is decided by where the cursor stands when this fires: after 1.5 to 2.5 s at 0.1 s
    // a step, so roughly 15 to 25 steps.
    Invoke("FinishSelection", double(GetWorld().GetRandom().Range(1.5f, 2.5f)));
}

void UIStore::ChangeSelection() {
    if (!isRandomSelecting) return;
    const int base = TabSize * drawTab_;
    const int prev = randomSelectId;
    // The cursor starts at slot 0, then goes round the tab, skipping items that cannot be won. If
    // slots 2 and 5 are open, it shows 2, 5, 2, 5 until time is up. If only slot 2 is open, the
    // second call comes back to 2, equals prev and ends the draw there.
    for (int i = 0; i < kChangeTries; ++i) {
        const int slot = randomSelectId < base ? 0 : (randomSelectId - base + 1) % TabSize;
        randomSelectId = base + slot;
        if (game && game->haptic) Haptics::Play(Haptics::Kind::Selection);
        if (Drawable(randomSelectId)) break;
    }
    // Only one candidate left (the cursor stayed), or none at all: the draw ends now.
    if (randomSelectId == prev || !Drawable(randomSelectId)) FinishSelection();
}

void UIStore::FinishSelection() {
    if (!isRandomSelecting) return;
    // Both timers are stopped because the draw can end from either of them; a leftover
    // FinishSelection could otherwise cut short the next draw.
    CancelInvoke("ChangeSelection");
    CancelInvoke("FinishSelection");
    isRandomSelecting = false;
    const int id = randomSelectId;
    randomSelectId = -1;
    if (game && game->haptic) Haptics::Play(Haptics::Kind::HeavyImpact);
    if (!Drawable(id)) {
        // Nothing could be won (the tab filled up meanwhile): the diamonds go back.
        if (game && paidCost_ > 0) game->SetScore(paidCost_);
    } else {
        if (UIStoreItem* item = items[size_t(id)].Get()) item->ShowWon();
        SetOwned(id);
        Equip(id);
        CallAttributionToken(id);
        Params p = Params::New()
                       .Set("item_name", id)
                       .Set("unlock_method", rwUnlocked ? "rw_unlock_random" : "gem_unlock_random");
        const int level = game ? game->level : 0;
        Services::Report("analytics", [&] { Services::Analytics().Event("item_unlocked", level, p); });
    }
    paidCost_ = 0;
    drawTab_ = -1;
    HoldPager(false);
    CheckUnlocked();
}

// The id's tab decides where it is worn: themes and balls have their own settings, while the other
// tabs share game->skin, so equipping a color replaces an equipped skin.
void UIStore::Equip(int id) {
    if (!game || id < 0 || id >= Global::StoreItemCount) return;
    const int tab = id / TabSize;
    if (tab == 3) {
        game->SetLevelSkin(id);
    } else if (tab == 5) {
        game->SetBallSkin(id);
    } else {
        game->skin = id;
        if (Sweeper* s = game->sweeper.Get()) s->SetSkin(id);
    }
}

void UIStore::GoTab() {
    if (!game || game->storeTabId < 0) return;
    if (!isRandomSelecting)
        if (ScrollSanp* s = scrollSnap.Get()) s->GoPage(game->storeTabId);
    // The request is used up even when a running draw kept the pager from moving, so it does not
    // carry over to the next opening.
    game->storeTabId = -1;
}

void UIStore::CallAttributionToken(int id) {
    if (id < 0 || id >= Global::StoreItemCount) return;
    // Tabs 0 to 5 give tokens 32 to 37: a theme, on tab 3, reports 35.
    Track(kItemTokenBase + id / TabSize);
}

void UIStore::CallMallowEvent() {
    Event("gem_unlock_random_tapped", "store_name", kGemStoreNames[size_t(ActiveTab())]);
}

void UIStore::Event(const std::string& name, const std::string& key, const std::string& value) {
    const int level = game ? game->level : 0;
    std::optional<Params> p;
    if (!key.empty()) p = Params::New().Set(key, value);
    Services::Report("analytics", [&] { Services::Analytics().Event(name, level, p); });
}

void UIStore::OnClickClose() {
    // Closing is never held back by another tap of the same frame.
    if (closed_) return;
    // A draw still running ends with the screen: nothing is won, what was paid stays spent.
    CancelInvoke("ChangeSelection");
    // Only the draw's timers are cancelled by hand; FinishPayout needs to find the SetScore repeat
    // still scheduled to know that it owes anything.
    CancelInvoke("FinishSelection");
    isRandomSelecting = false;
    FinishPayout();
    closed_ = true;
    if (game)
        if (UI* u = game->ui.Get()) u->ShowStart();
}

RectF UIStore::MainButtonRect() const {
    for (const BtnRef* b : {&btnCoin, &btnTheme, &btnHero, &btnRewarded, &btnRewarded2})
        if (Button* btn = b->Get(); btn && btn->GetObject().ActiveInHierarchy() && btn->IsInteractable())
            return screens::PointerRect(Ref<Object>(&btn->GetObject()));
    return {};
}

TemplatePtr UIStore::Template() {
    // A root built here is stretched over its parent and carries only the store component, so
    // scrollSnap stays empty and Start closes the screen.
    return screens::LoadScreen("UIStore", [](World& world, Object* parent) {
        Object* root = CreateUiObject(world, "UIStore", parent);
        root->GetComponent<RectTransform>()->SetStretch();
        root->AddComponent<UIStore>();
        return root;
    });
}
