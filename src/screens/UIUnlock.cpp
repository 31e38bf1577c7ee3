/*
 * Offers one item in return for a rewarded video, then moves on to the next level. Start has
 * ChooseOffer pick the kind from counts and search pointers kept in the game's crm record, and
 * SetReward draws it. OnClickAd asks for the video and RewardCallback hands a finished one to
 * Apply; OnClickThanks declines. Both ways end in Close. The flags chosen_, videoPending_ and
 * done_ keep the order: no video without an offer, one answer per video, one outcome per screen.
 */
#include "screens/UIUnlock.h"

#include <cmath>

#include "actors/Sweeper.h"
#include "ads/OrvexAdaptor.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/core/Log.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "engine/ui/UiModel.h"
#include "screens/StoreArt.h"
#include "screens/UnlockRewardKeeper.h"
#include "services/Services.h"

using namespace engine;
using screens::SetActive;

namespace {

// Rewarded placement and usage mark by offer kind.
constexpr std::array<int, 5> kPlacement{10, 11, 31, 38, 42};
constexpr std::array<const char*, 5> kUsageMark{"UnlockPowerUp", "UnlockSkin", "UnlockSweeper", "UnlockHero",
                                                "UnlockTheme"};
constexpr std::array<const char*, 5> kTypeName{"PowerUp", "Skin", "Sweeper", "Hero", "Theme"};
// SetReward picks these by fixed position: 0 for skins and sweepers, 4 to 7 for power-ups, 8 for
// heroes, 9 for themes. Moving an entry changes the titles shown.
constexpr std::array<const char*, 10> kTitleKeys{
    "UNLOCKED NEW SKIN", "UNLOCKED NEW POWERUP", "EMOJI BALL", "NEW OCEAN", "UNLOCKED BIG DOUBLE ARM",
    "UNLOCKED BIG ROTATING RAM", "UNLOCKED 2X SCALE SWEEPER", "UNLOCKED MAGNETIC SWEEPER",
    // The language table's key for the hero offer: the
    // name "UnlockedHeroForSweeper" is no key of it and
    // would give an empty title.
    "UNLOCKED HERO FOR SWEEPER", "UNLOCK NEW THEME"};

void Event(const std::string& name, const Params& params) {
    const int level = GameManager::Instance ? GameManager::Instance->level : 0;
    Services::Report("analytics", [&] { Services::Analytics().Event(name, level, params); });
}

// The crm record's five-entry array `key`; a missing or short one is completed with `defaults` and
// stored, so a damaged record still gives a working rotation.
nrbf::IntArray CrmArray(const nrbf::MapPtr& crm, const char* key, const std::vector<int32_t>& defaults) {
    nrbf::Value* v = crm ? crm->Find(std::string(key)) : nullptr;
    nrbf::IntArray* a = v ? v->As<nrbf::IntArray>() : nullptr;
    // The stored array itself is returned, not a copy, so what callers write to it lands in the
    // record.
    if (a && *a && (*a)->size() >= defaults.size()) return *a;
    auto fresh = std::make_shared<std::vector<int32_t>>(defaults);
    // With the defaults of AskIndex a stored {3, 2} becomes {3, 2, 0, 0, 1}: saved entries are
    // kept and only the tail is filled in.
    if (a && *a) std::copy((*a)->begin(), (*a)->end(), fresh->begin());
    if (crm) crm->Set(std::string(key), nrbf::Value(fresh));
    return fresh;
}

nrbf::IntArray AskIndex(const nrbf::MapPtr& crm) {
    // Entries 0 to 3 are the search pointers for power-up, skin, sweeper and hero; entry 4 is the
    // theme number to offer, 1 by default.
    return CrmArray(crm, "AskUnlockIndex", {0, 0, 0, 0, 1});
}
nrbf::IntArray AskCount(const nrbf::MapPtr& crm) {
    // Entries 0 to 3 count the offers made of each kind in the present cycle; Apply sets a kind
    // back to 0 when its item is granted.
    return CrmArray(crm, "AskUnlockCount", {0, 0, 0, 0, 0});
}

// A missing list or an id outside it reads as not owned, so an item beyond the end of a short list
// can still be offered.
bool Owned(const GameManager& g, int item) {
    return g.skins && item >= 0 && size_t(item) < g.skins->size() && (*g.skins)[size_t(item)];
}

void SetOwned(GameManager& g, int item) {
    if (item < 0) return;
    if (!g.skins) g.skins = std::make_shared<std::vector<bool>>();
    if (size_t(item) >= g.skins->size()) g.skins->resize(size_t(item) + 1, false);
    (*g.skins)[size_t(item)] = true;
}

// The shared search: the first position from `pointer` on (cyclic, at most 20 tests) whose item is
// not owned, with the pointer moved past it; -1 (pointer kept) when every item is owned.
template <class IsOwned>
int Search(int32_t& pointer, int n, IsOwned owned) {
    bool all = true;
    for (int p = 0; p < n; ++p) all = all && owned(p);
    // This also covers an n of 0, which would divide by zero below.
    if (all) return -1;
    // A C++ remainder keeps its sign, hence the second step: with n of 8, -1 gives 7 and 9 gives
    // 1.
    int p = ((pointer % n) + n) % n;  // a stored pointer out of range starts inside the list
    for (int tries = 0; tries < 20; ++tries, p = (p + 1) % n) {
        if (owned(p)) continue;
        // With n of 8, pointer 6 and item 6 owned, the search returns 7 and stores 0, so the next
        // one starts after the item just found.
        pointer = (p + 1) % n;
        return p;
    }
    return -1;
}

}  // namespace

// Invoke and ShowRewarded find their methods by these strings, so a renamed method must change in
// both places.
UIUnlock::UIUnlock() {
    Bind("OnClickAd", &UIUnlock::OnClickAd);
    Bind("OnClickThanks", &UIUnlock::OnClickThanks);
    Bind("RewardCallback", &UIUnlock::RewardCallback);
    Bind("OnSunTrigger", &UIUnlock::OnSunTrigger);
    Bind("OnAnimalTrigger", &UIUnlock::OnAnimalTrigger);
    Bind("ShowNoThanks", &UIUnlock::ShowNoThanks);
}

const FieldList* UIUnlock::Fields() const {
    static const auto fields = FieldSet<UIUnlock>()
                                   .Path("lblTitle", &UIUnlock::lblTitle)
                                   .Path("imgReward", &UIUnlock::imgReward)
                                   .Path("imgTheme", &UIUnlock::imgTheme)
                                   .Path("goNoThanks", &UIUnlock::goNoThanks)
                                   .Path("goUnlock", &UIUnlock::goUnlock)
                                   .Path("imgUnlock", &UIUnlock::imgUnlock)
                                   .Path("lyrAnimals", &UIUnlock::lyrAnimals)
                                   .Path("lyrAnimal", &UIUnlock::lyrAnimal)
                                   .Path("anim", &UIUnlock::anim)
                                   .Path("imgBar", &UIUnlock::imgBar)
                                   .Path("lblBar", &UIUnlock::lblBar);
    return &fields;
}

void UIUnlock::Awake() {
    game = GameManager::Instance;
    gameRef_ = game;
    screens::LocaliseLabels(GetObject());
    if (Image* t = imgTheme.Get()) t->GetObject().SetActive(false);
    World& w = GetWorld();
    for (size_t i = 0; i < titles.size(); ++i) titles[i] = screens::Tr(w, kTitleKeys[i]);
}

// Despite the name this finds a power-up that is still locked, or nothing when all four are
// unlocked. Like the three searches after it, it moves its pointer in the record at once, so even
// a call whose result is dropped has an effect.
std::optional<std::string> UIUnlock::GetUnlokedPowerUp() {
    if (!game) return std::nullopt;
    nrbf::IntArray idx = AskIndex(game->crm);
    const int p =
        Search((*idx)[0], 4, [&](int i) { return screens::RecordBool(game->unlocked, PowerUps[size_t(i)]); });
    if (p < 0) return std::nullopt;
    return std::string(PowerUps[size_t(p)]);
}

int UIUnlock::GetUnlokedSkin() {
    if (!game) return -1;
    nrbf::IntArray idx = AskIndex(game->crm);
    return Search((*idx)[1], 8, [&](int i) { return Owned(*game, i); });
}

// Searches items 18 to 24 and returns the store id: position 2 comes back as 20.
int UIUnlock::GetUnlokedSweeper() {
    if (!game) return -1;
    nrbf::IntArray idx = AskIndex(game->crm);
    const int p = Search((*idx)[2], 7, [&](int i) { return Owned(*game, 18 + i); });
    return p < 0 ? -1 : 18 + p;
}

// Returns the hero's position, 0 to 5, not a store id as the sweeper search does; 36 is added
// where an id is needed.
int UIUnlock::GetUnlokedHero() {
    if (!game) return -1;
    nrbf::IntArray idx = AskIndex(game->crm);
    return Search((*idx)[3], 6, [&](int i) { return Owned(*game, 36 + i); });
}

bool UIUnlock::ChooseOffer() {
    const int finished = game->level - 1;
    // The second pass follows a finished cycle and always finds an offer; the bound is a safety net.
    for (int pass = 0; pass < 3; ++pass) {
        nrbf::IntArray countArr = AskCount(game->crm);
        nrbf::IntArray idx = AskIndex(game->crm);
        std::vector<int32_t> count = *countArr;
        // Copied before the searches below, because they move the pointers in the record itself.
        std::vector<int32_t> snapshot = *idx;
        theme = snapshot[4];
        powerUp = GetUnlokedPowerUp();
        skin = GetUnlokedSkin();
        sweeper = GetUnlokedSweeper();
        hero = GetUnlokedHero();
        // 0 is a multiple of any level, so without the first test a theme would be offered before
        // a level is finished. A theme offer leaves the counts as they are.
        if (finished > 0 && finished % Global::UnlockThemeLevel == 0 && theme >= 0) {
            type = Type::Theme;
            return true;
        }
        int kind = -1;
        // From zero counts, with every kind available, no theme level between and each offer
        // declined, five calls give power-up, power-up, hero, sweeper, skin. The sixth finds no
        // kind, resets the counts and takes a power-up in its second pass.
        if (count[0] <= 1 && powerUp)
            kind = int(Type::PowerUp);
        else if (count[3] <= 0 && hero >= 0)
            kind = int(Type::Hero);
        else if (count[2] <= 0 && sweeper >= 0)
            kind = int(Type::Sweeper);
        else if (count[1] <= 0 && skin >= 0)
            kind = int(Type::Skin);
        if (kind >= 0) {
            // Count entries by kind: power-up 0, skin 1, animal 2, hero 3 (as the pointers).
            const size_t slot = size_t(kind);
            ++count[slot];
            // Only the offered kind keeps its moved pointer. The others go back, so the items
            // found for them are not skipped next time.
            snapshot[slot] = (*idx)[slot];
            *countArr = count;
            *idx = snapshot;
            type = Type(kind);
            return true;
        }
        // Heroes do not keep the cycle going: with nothing else left the offers are over.
        if (!powerUp && skin < 0 && sweeper < 0) return false;
        // The cycle is over: counts start again and every pointer returns to where it stood.
        for (size_t i = 0; i < 4; ++i) count[i] = 0;
        *countArr = count;
        *idx = snapshot;
    }
    return false;
}

void UIUnlock::Start() {
    if (!game) return;
    if (!ChooseOffer()) {
        // Nothing left to offer: the every-third-level offer stops for good.
        if (Animator* a = anim.Get()) a->SetEnabled(false);
        screens::SetRecordBool(game->unlocked, "All", true);
        // Leaving by the decline path still starts the next level.
        OnClickThanks();
        return;
    }
    // Until this is set OnClickAd does nothing, so no video is requested without an item to grant.
    chosen_ = true;
    Tweens& tw = Tweens::Of(GetWorld());
    if (Object* b = goUnlock.Get()) tw.Scale(b, b->LocalScale() * 0.95f, 0.6f).SetLoops(-1, LoopType::Yoyo);
    if (Image* img = imgUnlock.Get())
        tw.Color(img, Color{0.843f, 0.843f, 0.843f, 1}, 0.6f).SetLoops(-1, LoopType::Yoyo);
    SetReward();
    SetActive(goNoThanks, false);
    // Declining becomes possible after two seconds; ShowNoThanks first checks that the offer is
    // still open.
    Invoke("ShowNoThanks", 2);
    // Without its animation the item shows at once.
    if (Animator* a = anim.Get(); !a || !a->controller)
        if (Image* bar = imgBar.Get()) bar->fillAmount = 1;
    // A bare screen (its template missing) has no buttons: the offer is declined.
    if (!goUnlock.Get()) OnClickThanks();
}

// Gives the store id whose picture to draw, or -1 for none. Power-ups give -1 because SetReward
// sets their sprite itself, and it must not be overwritten.
int UIUnlock::PictureItem() const {
    switch (type) {
        case Type::Skin:
            return skin >= 0 && skin < 8 ? skin : -1;
        case Type::Sweeper:
            return sweeper >= 18 && sweeper <= 24 ? sweeper : -1;
        case Type::Hero:
            // RewardCallback replaces the hero's position with its store id, so both forms are
            // accepted: 2 and 38 each give 38.
            return hero >= 36 ? hero : hero >= 0 && hero < 9 ? 36 + hero : -1;
        case Type::Theme:
            return theme >= 0 && theme < 9 ? 27 + theme : -1;
        case Type::PowerUp:
            break;
    }
    return -1;
}

// Each case picks the Image that carries the picture and hides what does not belong; the shared
// end sets title and sprite. It reads type and the item fields, so ChooseOffer must have run.
void UIUnlock::SetReward() {
    Image* reward = imgReward.Get();
    if (reward) reward->GetObject().SetActive(true);
    SetActive(lyrAnimals, false);
    std::string title;
    Image* picture = reward;
    switch (type) {
        case Type::Hero: {
            title = titles[8];
            if (reward) reward->GetObject().SetActive(false);
            if (Object* stage = lyrAnimals.Get()) {
                // Active but shrunk to nothing, the stage stays unseen until OnAnimalTrigger grows
                // it.
                stage->SetLocalScale(Vec3(0));
                stage->SetActive(true);
            }
            Object* holder = lyrAnimal.Get();
            picture = holder ? holder->GetComponent<Image>() : nullptr;
            // The live figure stands in for its picture where the holder can show one.
            if (ShowHeroFigure() && picture) picture->SetEnabled(false);
            break;
        }
        case Type::Theme:
            title = titles[9];
            if (reward) reward->GetObject().SetActive(false);
            picture = imgTheme.Get();
            if (picture) picture->GetObject().SetActive(true);
            break;
        case Type::Skin:
        case Type::Sweeper:
            title = titles[0];
            break;
        case Type::PowerUp: {
            const std::string p = powerUp.value_or("");
            const int at = p == "Blade" ? 0 : p == "Magnet" ? 1 : p == "Arm" ? 2 : 3;
            // Titles are ordered differently from the sprites above: Blade is sprite 0 but title
            // 5, Magnet 1 and 7, Arm 2 and 4, anything else 3 and 6.
            title = titles[size_t(p == "Blade" ? 5 : p == "Magnet" ? 7 : p == "Arm" ? 4 : 6)];
            if (reward) reward->SetSprite(sprPowerUps[size_t(at)]);
            break;
        }
    }
    if (Label* l = lblTitle.Get()) l->text = title;
    // A theme without its drawn picture shows the SVG card the level-complete screen uses.
    const int item = PictureItem();
    if (picture && item >= 0)
        picture->SetSprite(
            storeart::ItemPicture(item, type == Type::Theme ? "theme_" + std::to_string(theme) : ""));
}

// Puts the hero's model under the holder and sets off its "Push" animation. Returns false, which
// keeps the flat picture in view, when the holder has no UiModel or the hero has no usable
// template.
bool UIUnlock::ShowHeroFigure() {
    Object* holder = lyrAnimal.Get();
    const int h = hero >= 36 ? hero - 36 : hero;
    if (!game || !holder || !holder->GetComponent<UiModel>() || h < 0 || size_t(h) >= game->heroes.size() ||
        !game->heroes[size_t(h)])
        return false;
    Object* figure = game->heroes[size_t(h)]->Instantiate(GetWorld(), holder);
    if (!figure) return false;
    // Turned to face the player, a little to the side and from a little above; the holder fits it to
    // its rect.
    figure->SetLocalPosition(Vec3(0));
    figure->SetLocalEuler(HeroFigureEuler);
    figure->SetActive(true);
    heroFigure_ = figure;
    if (auto* a = figure->GetComponent<Animator>()) {
        a->speed = 1.6f;
        a->SetTrigger("Push");
    }
    return true;
}

float UIUnlock::BarFill() const {
    const Image* bar = imgBar.Get();
    return bar ? bar->fillAmount : 0.f;
}

void UIUnlock::OnSunTrigger() {
    if (Animator* a = anim.Get()) a->SetTrigger("SunRotate");
}

// Grows the hero stage to full size in 0.3 seconds. Setting it to 0 first makes a repeated trigger
// start over.
void UIUnlock::OnAnimalTrigger() {
    if (type != Type::Hero) return;
    if (Object* stage = lyrAnimals.Get()) {
        stage->SetLocalScale(Vec3(0));
        Tweens::Of(GetWorld()).Scale(stage, 1.f, 0.3f);
    }
}

void UIUnlock::ShowNoThanks() {
    if (!done_) SetActive(goNoThanks, true);
}

void UIUnlock::Update() {
    // The sign comes first: a fill of 0.456 reads %46. The label is written only when its text
    // changes.
    if (Label* l = lblBar.Get())
        if (std::string t = "%" + std::to_string(int(std::lround(100 * BarFill()))); l->text != t)
            l->text = t;
    World& w = GetWorld();
    if (screens::MainPressed(w))
        screens::ClickIfShown(goUnlock);
    else if (screens::BackPressed(w))
        screens::ClickIfShown(goNoThanks);
}

// Names the offer for the analytics events. Heroes go by position in either form, so item 38 gives
// Hero_2, while sweepers keep their store id, as in Sweeper_20.
std::string UIUnlock::GetNameForMallow() const {
    switch (type) {
        case Type::PowerUp:
            return "Powerup_" + powerUp.value_or("");
        case Type::Skin:
            return "Skin_" + std::to_string(skin);
        case Type::Sweeper:
            return "Sweeper_" + std::to_string(sweeper);
        case Type::Hero:
            return "Hero_" + std::to_string(hero >= 36 ? hero - 36 : hero);
        case Type::Theme:
            return "Theme_" + std::to_string(theme);
    }
    return {};
}

void UIUnlock::OnClickAd() {
    // once_ comes last, so a refused tap does not use up the frame. OnClickThanks shares it: of
    // two accepted taps in one frame, on either button, the first counts.
    if (!chosen_ || done_ || videoPending_ || !game || !once_.Take(GetTime().frameCount)) return;
    const size_t kind = size_t(type);
    screens::SetRecordBool(game->crm, kUsageMark[kind], true);
    const std::string what = type == Type::PowerUp ? powerUp.value_or("") : std::to_string(skin);
    Services::Report("social", [&] {
        Services::Social().LogAppEvent(
            SocialClient::AchievementUnlocked,
            SocialClient::EventParams{{"Unlock", kTypeName[kind]}, {"PowerUp", what}});
    });
    Event("get_it_tapped", Params::New().Set("item_name", GetNameForMallow()));
    // Set before the request, because RewardCallback drops an answer that arrives while this is
    // false, even one given inside the call.
    videoPending_ = true;
    game->ShowRewarded(kPlacement[kind], this, "RewardCallback");
}

// Copies the offer into a value that stands without the screen, so OnDestroy can hand it on. Items
// become store ids: hero 2 gives 38, theme 1 gives 28.
UIUnlock::Grant UIUnlock::CurrentGrant() const {
    Grant g;
    g.type = type;
    switch (type) {
        case Type::PowerUp:
            g.powerUp = powerUp.value_or("");
            break;
        case Type::Skin:
            g.item = skin;
            break;
        case Type::Sweeper:
            g.item = sweeper;
            break;
        case Type::Hero:
            g.item = hero >= 36 ? hero : hero >= 0 ? 36 + hero : -1;
            break;
        case Type::Theme:
            g.item = 27 + theme;
            break;
    }
    return g;
}

// Works from its arguments alone, so a grant does not depend on the screen's state. Zeroing a
// kind's count writes to the record and lets ChooseOffer offer that kind again in the same cycle.
void UIUnlock::Apply(GameManager& game, const Grant& grant) {
    nrbf::IntArray count = AskCount(game.crm);
    switch (grant.type) {
        // Themes have no count here and leave the equipped skin alone, so this case returns before
        // the shared end.
        case Type::Theme:
            SetOwned(game, grant.item);
            game.SetLevelSkin(grant.item);
            return;
        case Type::PowerUp:
            (*count)[0] = 0;
            game.unlockPowerUp = grant.powerUp;
            screens::SetRecordBool(game.unlocked, grant.powerUp, true);
            return;
        case Type::Hero:
            (*count)[3] = 0;
            break;
        case Type::Skin:
            (*count)[1] = 0;
            break;
        case Type::Sweeper:
            (*count)[2] = 0;
            break;
    }
    if (grant.item < 0) return;
    // Skins, sweepers and heroes share this one field, so the new item replaces whichever was
    // equipped. A sweeper present in the scene is changed as well.
    game.skin = grant.item;
    SetOwned(game, grant.item);
    if (Sweeper* s = game.sweeper.Get()) s->SetSkin(grant.item);
}

void UIUnlock::RewardCallback(int result) {
    // Only the answer to the video this screen asked for counts, and it grants once.
    if (!videoPending_ || done_ || !game) return;
    videoPending_ = false;
    // A failed video leaves done_ false: the screen stays and the player may ask again or decline.
    // Other results end the offer, but only Finished grants.
    if (result == int(Global::RewardedResult::Failed)) return;
    done_ = true;
    if (result == int(Global::RewardedResult::Finished)) {
        const Grant g = CurrentGrant();
        Apply(*game, g);
        if (type == Type::Hero) hero = g.item;
    }
    Event("item_unlocked",
          Params::New()
              .Set("item_name", type == Type::PowerUp ? std::string("powerup") : std::to_string(game->skin))
              .Set("unlock_method", "get_it"));
    // Taken away by another screen in this frame: the item is granted, the player stays where they are.
    if (!GetObject().IsDestroyed()) Close();
}

void UIUnlock::OnClickThanks() {
    // Refused while a video is awaited, so this button can't end the offer before the answer
    // comes.
    if (done_ || videoPending_ || !game || !once_.Take(GetTime().frameCount)) return;
    done_ = true;
    Event("lose_it_tapped", Params::New().Set("item_name", GetNameForMallow()));
    Close();
}

void UIUnlock::Close() {
    // Dropped first, so the timer can't bring up the button during the change of level.
    CancelInvoke("ShowNoThanks");
    if (game) game->StartNextLevel();
}

void UIUnlock::OnDestroy() {
    // Closed by something else while its video plays: the answer goes to a keeper that grants once.
    if (!videoPending_ || done_) return;
    GameManager* gm = gameRef_.Get();
    OrvexAdaptor* ads = gm ? gm->adAdaptor.Get() : nullptr;
    if (!gm || !ads || !ads->callbackMethod) return;
    engine::Component* target = ads->callbackClass.Get();
    // A different target means the adaptor is now serving someone else, whose callback must not be
    // taken over. An empty reference is accepted, since this screen is already being destroyed.
    if (target && target != this) return;
    // The keeper sits on the game manager's object, not on this one, which is going away.
    auto* keeper = gm->GetObject().AddComponent<UnlockRewardKeeper>();
    keeper->grant = CurrentGrant();
    ads->callbackClass = keeper;
    ads->callbackMethod = "RewardCallback";
}

// The empty rect means there is nothing to press, as while a video is awaited.
RectF UIUnlock::MainButtonRect() const {
    return Offering() && !videoPending_ ? screens::PointerRect(goUnlock) : RectF{};
}

RectF UIUnlock::NoThanksRect() const {
    return Offering() && !videoPending_ ? screens::PointerRect(goNoThanks) : RectF{};
}

RectF UIUnlock::BotTapRect() const {
    // Alternates between taking and declining. If UnlockLevel were 3, finished level 3 gives 1 and
    // takes, 6 gives 2 and declines, 9 takes again.
    const bool take = game && ((game->level - 1) / Global::UnlockLevel) % 2 == 1;
    return take ? MainButtonRect() : NoThanksRect();
}

TemplatePtr UIUnlock::Template() {
    return screens::LoadScreen("UIUnlock", [](Object& root) { root.AddComponent<UIUnlock>(); });
}
