/*
 * Drives the HUD by hiding everything and then switching on what the entered mode needs, while
 * per-frame refreshes copy the game manager's numbers onto labels, stage marks and the energy bar.
 * The refreshes poll the manager and compare with what was last shown, so texts and sprites are
 * rewritten only on a change. Awake resolves the child arrays that the later methods index, and
 * Start builds the pools of diamonds that the ending and gift animations reuse. Animations run as
 * tweens, a named repeating timer or a coroutine, and check their object references again at each
 * later step.
 */
#include "screens/UIGame.h"

#include <algorithm>
#include <cmath>

#include "actors/Door.h"
#include "actors/Sweeper.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "core/RemoteValues.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "engine/ui/UiSystem.h"
#include "level/Level.h"
#include "screens/UI.h"

using namespace engine;
using screens::SetActive;

namespace {

// Fills the array by child name, prefix plus index: "Key" with N = 3 looks up Key0, Key1 and Key2.
// A missing parent or child leaves a null entry, so users of these arrays test each entry before
// use.
template <size_t N, class T>
void Children(const Ref<Object>& parent, const char* prefix, std::array<Ref<T>, N>& out) {
    for (size_t i = 0; i < N; ++i) {
        Object* o = parent.Get() ? parent.Get()->FindChild(prefix + std::to_string(i)) : nullptr;
        // An Object reference takes the child itself; for other types the component has to be
        // fetched from the child, and is null if the child lacks it.
        if constexpr (std::is_same_v<T, Object>)
            out[i] = o;
        else
            out[i] = o ? o->GetComponent<T>() : nullptr;
    }
}

float Distance(Vec3 a, Vec3 b) {
    Vec3 d = a - b;
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

}  // namespace

// Timers find their method by name, so this string must match the one passed to InvokeRepeating
// and CancelInvoke in VipGiftAnim and VipGiftStep.
UIGame::UIGame() {
    Bind("VipGiftStep", &UIGame::VipGiftStep);
    BindButtons();
}

// The list is built on the first call and lives for the whole program, so the returned address
// stays valid. A new reference that the template should fill needs an entry here as well as a
// member.
const FieldList* UIGame::Fields() const {
    static const auto fields = FieldSet<UIGame>()
                                   .Path("lyrStageBar", &UIGame::lyrStageBar)
                                   .Path("lyrScore", &UIGame::lyrScore)
                                   .Path("lyrButtons", &UIGame::lyrButtons)
                                   .Path("lyrSetting", &UIGame::lyrSetting)
                                   .Path("lyrLogo", &UIGame::lyrLogo)
                                   .Path("lyrHand", &UIGame::lyrHand)
                                   .Path("lyrTapHand", &UIGame::lyrTapHand)
                                   .Path("lyrStoreInfo", &UIGame::lyrStoreInfo)
                                   .Path("lyrChallengeInfo", &UIGame::lyrChallengeInfo)
                                   .Path("lyrVipGift", &UIGame::lyrVipGift)
                                   .Path("lyrPanel", &UIGame::lyrPanel)
                                   .Path("lyrEnergy", &UIGame::lyrEnergy)
                                   .Path("btnReset", &UIGame::btnReset)
                                   .Path("btnHome", &UIGame::btnHome)
                                   .Path("btnBonus", &UIGame::btnBonus)
                                   .Path("btnVip", &UIGame::btnVip)
                                   .Path("btnPowerUp", &UIGame::btnPowerUp)
                                   .Path("btnSkipLevel", &UIGame::btnSkipLevel)
                                   .Path("btnChallenge", &UIGame::btnChallenge)
                                   .Path("btnStore", &UIGame::btnStore)
                                   .Path("btnMission", &UIGame::btnMission)
                                   .Path("energyLevel", &UIGame::energyLevel)
                                   .Path("trnKeys", &UIGame::trnKeys)
                                   .Path("trnKeySlots", &UIGame::trnKeySlots)
                                   .Path("btnHaptic", &UIGame::btnHaptic)
                                   .Path("btnSound", &UIGame::btnSound)
                                   .Path("trnStages", &UIGame::trnStages)
                                   .Path("trnBadges", &UIGame::trnBadges)
                                   .Path("imgLogo", &UIGame::imgLogo)
                                   .Path("imgPowerUp", &UIGame::imgPowerUp)
                                   .Path("goMissionNew", &UIGame::goMissionNew)
                                   .Path("goStoreNew", &UIGame::goStoreNew)
                                   .Path("goChallengeNew", &UIGame::goChallengeNew)
                                   .Path("trnFruits", &UIGame::trnFruits)
                                   .Path("lblLevel", &UIGame::lblLevel)
                                   .Path("lblNextLevel", &UIGame::lblNextLevel)
                                   .Path("lblScore", &UIGame::lblScore)
                                   .Path("goVipLevels", &UIGame::goVipLevels)
                                   .Path("lblVipGift", &UIGame::lblVipGift)
                                   .Path("lblEnergyLevel", &UIGame::lblEnergyLevel)
                                   .Path("rtVipGift", &UIGame::rtVipGift)
                                   .Path("rtVipDiamond", &UIGame::rtVipDiamond)
                                   .Path("goStar", &UIGame::goStar)
                                   .Path("lyrDeveloper", &UIGame::lyrDeveloper)
                                   .Path("dropdown", &UIGame::dropdown)
                                   .Path("dropdownLevel", &UIGame::dropdownLevel);
    return &fields;
}

GameManager* UIGame::Game() const {
    return GameManager::Instance;
}

// The child arrays come first because Reset already walks the fruit icons to hide them.
void UIGame::Awake() {
    Children(trnKeys, "Key", activeKeys);
    Children(trnKeySlots, "Slot", passiveKeys);
    Children(trnStages, "Mark", imgStage);
    Children(trnBadges, "Badge", imgLevel);
    Children(trnFruits, "Fruit", trnMissionIcons);
    // No real level or score is expected to equal -1, so the first SetLabel and SetStages see a
    // change and write everything.
    level = score = stage = -1;
    Reset();
    screens::LocaliseLabels(GetObject());
    if (Global::chinese)
        if (Image* logo = imgLogo.Get()) logo->SetSprite(sprLogo[1]);
    isFirstLangChage = true;
    if (Label* l = lblEnergyLevel.Get()) l->text = "%0";
}

void UIGame::Start() {
    SetActive(lyrPanel, false);
    GameManager* gm = Game();
    // Entry 10 of the vip array selects the VIP look: badge sprite 1 instead of 0 here, and the
    // VIP stage mark in SetStages.
    const bool vipLevels = gm && screens::ArrayBool(gm->vip, 10);
    for (auto& badge : imgLevel)
        if (Image* img = badge.Get()) img->SetSprite(sprLevel[vipLevels ? 1 : 0]);
    SetActive(goVipLevels, vipLevels);
    SetKeys();
    starPool.clear();
    if (Object* star = goStar.Get()) {
        // One template is taken from the star and instantiated StarPoolSize times under the same
        // parent. The star itself stays out of the pool because its position is the landing point
        // in AnimateEndingDiamonds.
        TemplatePtr copy = Template::FromObject(star);
        for (int i = 0; i < StarPoolSize; ++i) {
            Object* o = copy->Instantiate(GetWorld(), star->Parent());
            o->name = "Star" + std::to_string(i);
            o->SetActive(false);
            starPool.push_back(o);
        }
    }
    vipDioIndex = 0;
    vipGiftCounter = 0;
    vipDioPool.clear();
    if (Object* dio = rtVipDiamond.Get()) {
        TemplatePtr copy = Template::FromObject(dio);
        // The pool holds one diamond per gift step, so VipGiftStep can use vipDioIndex directly as
        // the pool index.
        for (int i = 0; i < VipDiamondCount; ++i) {
            Object* o = copy->Instantiate(GetWorld(), dio->Parent());
            o->SetActive(false);
            vipDioPool.push_back(o);
        }
    }
    StartDeveloperTools();
    started_ = true;
}

void UIGame::Update() {
    SetLabel();
    SetStages();
    SetNewSigns();
    SetButtons();
    setEnergyLevel();
    // Escape (a gamepad's B) is the info pop-ups' close button.
    if ((screens::IsShown(lyrStoreInfo) || screens::IsShown(lyrChallengeInfo)) &&
        screens::BackPressed(GetWorld()))
        OnClickInfoPopup();
}

// Show calls this first, so whatever a mode does not switch on stays hidden, whichever mode came
// before.
void UIGame::Reset() {
    for (const ObjRef* o :
         {&lyrStageBar, &lyrLogo, &lyrButtons, &lyrChallengeInfo, &lyrStoreInfo, &lyrVipGift, &lyrHand,
          &lyrTapHand, &lyrSetting, &lyrEnergy, &btnHome, &btnSkipLevel, &btnBonus, &btnPowerUp})
        SetActive(*o, false);
    for (auto& fruit : trnMissionIcons) SetActive(fruit, false);
    // Both timers switch a button on later. Left running, they could reveal it in a mode entered
    // in the meantime.
    CancelInvoke("ShowSound");
    CancelInvoke("ShowSkipLevel");
    for (Image* toggle : {btnHaptic.Get(), btnSound.Get()})
        if (toggle) toggle->GetObject().SetActive(false);
    if (Label* gift = lblVipGift.Get()) gift->GetObject().SetActive(false);
    if (Image* fill = energyLevel.Get()) fill->fillAmount = 0;
    // Show does not touch these four, so they are switched on here for each mode.
    for (const ObjRef* o : {&btnChallenge, &btnStore, &btnMission, &btnVip}) SetActive(*o, true);
    SetActive(btnReset, Global::debug);
    if (Dropdown* d = dropdownLevel.Get()) d->GetObject().SetActive(false);
    SetActive(lyrDeveloper, Global::debug);
}

// Type and count are updated even without a game manager; the HUD then stays as Reset left it.
void UIGame::Show(Type t) {
    Reset();
    type = t;
    ++showCount;
    GameManager* gm = Game();
    if (!gm) return;
    Level* lvl = gm->currentLevel.Get();
    const bool bonusLevel = lvl && lvl->type == Level::Type::Bonus;
    switch (t) {
        case Type::Home:
            SetActive(lyrLogo, true);
            SetActive(lyrHand, true);
            SetActive(lyrSetting, true);
            // On the home screen the menu buttons appear from level 3; Start mode shows them at
            // any level, unless it is a rewarded one.
            if (gm->level >= 3) SetActive(lyrButtons, true);
            break;
        case Type::Start: {
            SetActive(lyrHand, true);
            SetActive(lyrSetting, true);
            if (!gm->isRewardedLevel) {
                SetActive(lyrButtons, true);
                SetActive(lyrStageBar, true);
            }
            // Challenges and bonus levels end here, with neither the offers nor the info pop-ups
            // below.
            if (gm->isChallenging || bonusLevel) break;
            Sweeper* sw = gm->sweeper.Get();
            // A fresh attempt can show the bonus offer and one pop-up. After a death the start
            // power-up offer takes their place, from level 3, at stage 1 and with no power-up
            // active.
            if (!gm->isDied) {
                if (gm->level >= 6 && !(sw && sw->isFixPowerUp)) SetActive(btnBonus, true);
                // Each pop-up is shown once, as its tip is recorded before it opens. The else
                // allows one per entry: with score 4000 at level 12 and neither tip recorded, the
                // store pop-up comes now and the challenge one at a later entry.
                if (!screens::RecordBool(gm->tip, "Store") && gm->score >= 3001) {
                    screens::SetRecordBool(gm->tip, "Store", true);
                    SetActive(lyrStoreInfo, true);
                } else if (!screens::RecordBool(gm->tip, "Challenge") && gm->level >= 12) {
                    screens::SetRecordBool(gm->tip, "Challenge", true);
                    SetActive(lyrChallengeInfo, true);
                }
            } else if (gm->level >= 3 && !(sw && (sw->isFixPowerUp || sw->isStartPowerUp)) &&
                       gm->stage == 1) {
                // The start power-up offer; its picture follows the offered power-up.
                SetActive(btnPowerUp, true);
            }
            break;
        }
        case Type::Challenge:
            SetActive(lyrHand, true);
            SetActive(btnHome, true);
            break;
        case Type::Game:
            if (!gm->isChallenging && !gm->isRewardedLevel) SetActive(lyrStageBar, true);
            if (lvl && lvl->isHasEnergy) SetActive(lyrEnergy, true);
            // The skip offer follows a death and waits one second; entering another mode before
            // that cancels it through Reset.
            if (gm->isDied && !gm->isChallenging) Invoke("ShowSkipLevel", 1);
            break;
    }
    // Only the haptic tint is refreshed here; ShowSound sets the sound tint when it reveals that
    // button.
    if (Image* h = btnHaptic.Get()) h->color = _color[gm->haptic ? 1 : 0];
    if (t == Type::Home || t == Type::Start) ShowDeveloperTools();
}

// The cached values make this cheap to call each frame: a string is built only when the level or
// score has changed.
void UIGame::SetLabel() {
    GameManager* gm = Game();
    if (!gm) return;
    if (gm->level != level) {
        level = gm->level;
        if (Label* l = lblLevel.Get()) l->text = std::to_string(level);
        if (Label* l = lblNextLevel.Get()) l->text = std::to_string(level + 1);
    }
    if (gm->score != score) {
        score = gm->score;
        if (Label* l = lblScore.Get()) l->text = std::to_string(score);
    }
}

// Redraws only when the stage number changes, so a change of the VIP state or of the doors alone
// does not repaint the marks.
void UIGame::SetStages() {
    GameManager* gm = Game();
    if (!gm || gm->stage == stage) return;
    stage = gm->stage;
    // Mark i counts as done when i <= shown - 2. Stage 1 gives no done mark and stage 3 gives
    // marks 0 and 1. A level with a single door jumps to 4 once past stage 1, which fills all
    // three marks.
    int shown = stage;
    if (Level* lvl = gm->currentLevel.Get())
        if (lvl->doors.size() == 1 && shown > 1) shown = 4;
    const bool vipLevels = screens::ArrayBool(gm->vip, 10);
    for (int i = 0; i < 3; ++i)
        if (Image* mark = imgStage[i].Get())
            mark->SetSprite(i <= shown - 2 ? sprStage[vipLevels ? 2 : 1] : sprStage[0]);
}

void UIGame::SetNewSigns() {
    // The signs are refreshed only in the two modes before a normal level; in the others they keep
    // their last state.
    if (type != Type::Home && type != Type::Start) return;
    GameManager* gm = Game();
    if (!gm) return;
    SetActive(goStoreNew, gm->score > 3000);
    // A sign mirrors its flag in the tip record, both on and off, and is switched only when the
    // two differ.
    const auto follow = [&](const ObjRef& sign, const char* tip) {
        const bool on = screens::RecordBool(gm->tip, tip);
        if (sign.Get() && sign.Get()->ActiveSelf() != on) sign.Get()->SetActive(on);
    };
    follow(goChallengeNew, "NewChallenge");
    follow(goMissionNew, "NewMission");
}

// Takes the skip offer away as soon as the sweeper is no longer playing. The button is only hidden
// here; ShowSkipLevel shows it.
void UIGame::SetButtons() {
    GameManager* gm = Game();
    Sweeper* sw = gm ? gm->sweeper.Get() : nullptr;
    if (sw && !sw->play && screens::IsShown(btnSkipLevel)) SetActive(btnSkipLevel, false);
}

void UIGame::setEnergyLevel() {
    GameManager* gm = Game();
    // The test for energyMax also guards the division below.
    if (!gm || !gm->remote || gm->energyMax <= 0) return;
    const RemoteValues& r = *gm->remote;
    // The bar is live only if at least one of these three remote switches is on.
    if (!r.happyEnding && !r.rampEndingWithPower && !r.rampEndingWithTap) return;
    Image* bar = energyLevel.Get();
    if (!bar) return;
    // Clamped because the count may pass the maximum: 30 of 40 gives 0.75 and the text "%75",
    // while 50 of 40 stays at 1 and "%100".
    const float fill = std::clamp((1.f / gm->energyMax) * gm->energyCount, 0.f, 1.f);
    if (fill == bar->fillAmount) return;
    bar->fillAmount = fill;
    if (Label* l = lblEnergyLevel.Get()) l->text = "%" + std::to_string(int(std::nearbyint(fill * 100)));
}

// Icons fill from the left: with 2 keys held, icons 0 and 1 show and icon 2 is hidden. Without a
// game manager all three are hidden.
void UIGame::SetKeys() {
    GameManager* gm = Game();
    const int held = gm ? gm->key : 0;
    for (int i = 0; i < 3; ++i) SetActive(activeKeys[i], i < held);
}

// Prefers the game manager's camera and falls back to one found in the world. With no camera at
// all the result is the screen's origin, so callers still get a usable point.
Vec2 UIGame::ToScreen(Vec3 world) const {
    const Camera* cam = nullptr;
    if (GameManager* gm = Game())
        if (Object* c = gm->camera.Get()) cam = c->GetComponent<Camera>();
    if (!cam) cam = GetWorld().FindComponent<Camera>();
    if (!cam) return {0, 0};
    Vec3 p = cam->WorldToScreenPoint(world);
    return {p.x, p.y};
}

// The game manager must have counted the new key already, since the icon is chosen by key - 1: the
// second key uses Key1. A count outside 1 to 3 does nothing.
void UIGame::AnimateKey(Vec3 pos) {
    GameManager* gm = Game();
    if (!gm) return;
    const int i = gm->key - 1;
    if (i < 0 || i >= int(activeKeys.size()) || !activeKeys[i].Get()) return;
    Object* icon = activeKeys[i].Get();
    Object* slot = passiveKeys[i].Get();
    // The target is read before the icon is moved, because without a slot the icon's own resting
    // place serves as the target.
    const Vec3 target = slot ? slot->Position() : icon->Position();
    Vec2 at = ToScreen(pos);
    if (auto* rt = icon->GetComponent<RectTransform>()) rt->SetScreenPosition(at);
    icon->SetLocalScale(Vec3(1.4f));
    icon->SetActive(true);
    StartRoutine(KeyFlight(icon, target));
}

// The reference is taken by value, so it lives in the coroutine across the waits. Each loop
// fetches the object afresh, and a destroyed icon ends all the remaining stages quietly.
Routine UIGame::KeyFlight(ObjRef iconRef, Vec3 target) {
    const auto scaleOf = [&] { return iconRef.Get() ? iconRef.Get()->LocalScale().x : 1.f; };
    // Approach the slot, swell, burst, settle.
    while (Object* icon = iconRef.Get()) {
        const float dt = GetTime().deltaTime;
        // Each frame covers a share of the remaining distance, dt * 4, or about 7% at 60 frames a
        // second. The approach slows down and never quite arrives, hence the tolerance of 1 unit
        // below.
        icon->SetPosition(Lerp(icon->Position(), target, dt * 4));
        icon->SetLocalScale(Vec3(Lerp(scaleOf(), 1.f, dt * 4)));
        if (Distance(icon->Position(), target) <= 1) break;
        co_await WaitFrames(1);
    }
    while (Object* icon = iconRef.Get()) {
        // Swells towards 1.2 and stops within 0.01 of it, then the confetti plays and the last
        // loop eases the scale back to about 1.
        icon->SetLocalScale(Vec3(Lerp(scaleOf(), 1.2f, GetTime().deltaTime * 14)));
        if (1.2f - scaleOf() <= 0.01f) break;
        co_await WaitFrames(1);
    }
    if (Object* icon = iconRef.Get())
        if (Object* confetti = icon->FindChild("Confetti"))
            if (auto* ps = confetti->GetComponent<ParticleSystem>()) ps->Play();
    while (Object* icon = iconRef.Get()) {
        icon->SetLocalScale(Vec3(Lerp(scaleOf(), 1.f, GetTime().deltaTime * 10)));
        if (scaleOf() - 1 <= 0.001f) break;
        co_await WaitFrames(1);
    }
}

void UIGame::AnimateFruit(Vec3 pos, int fruitType) {
    if (fruitType < 0 || fruitType >= int(trnMissionIcons.size())) return;
    Object* icon = trnMissionIcons[fruitType].Get();
    if (!icon) return;
    // The resting place must be read before the icon is moved to the pickup point, as it is the
    // target of the flight.
    const Vec3 home = icon->Position();
    icon->SetActive(false);
    if (auto* rt = icon->GetComponent<RectTransform>()) rt->SetScreenPosition(ToScreen(pos));
    icon->SetLocalScale(Vec3(4));
    icon->SetActive(true);
    Tweens& tw = Tweens::Of(GetWorld());
    // The move takes 0.8 s and the shrinking from 4 to 0 takes 1 s, so the icon reaches its place
    // first and vanishes there.
    tw.Move(icon, home, 0.8f);
    tw.Scale(icon, 0.f, 1.f);
}

void UIGame::AnimateEnergy() {
    Object* layer = lyrEnergy.Get();
    if (!layer) return;
    Tweens& tw = Tweens::Of(GetWorld());
    // The steps run one after another for 0.5 s in all, overshooting to 0.7 and settling at 0.6.
    TweenRef seq = tw.Sequence(layer);
    seq.Append(tw.Scale(layer, 0.7f, 0.2f));
    seq.Append(tw.Scale(layer, 0.6f, 0.1f));
    seq.Append(tw.Scale(layer, 0.65f, 0.1f));
    seq.Append(tw.Scale(layer, 0.6f, 0.1f));
}

void UIGame::CloseEnergy() {
    Object* layer = lyrEnergy.Get();
    if (!layer) return;
    ObjRef ref = layer;
    // The scale goes back to 1 only after the layer is hidden, so the jump in size is not seen.
    // The energy count is cleared at the same moment, and even if the layer has gone.
    Tweens::Of(GetWorld()).Scale(layer, 0.f, 0.4f).OnComplete([ref] {
        if (Object* o = ref.Get()) {
            o->SetActive(false);
            o->SetLocalScale(Vec3(1));
        }
        if (GameManager::Instance) GameManager::Instance->energyCount = 0;
    });
}

void UIGame::AnimateEndingDiamonds(Vec3 from, int diamond) {
    Object* star = goStar.Get();
    const Vec3 target = star ? star->Position() : Vec3(0);
    for (int i = 0; i < int(starPool.size()); ++i) StartStar(i, from, target);
    Object* layer = lyrScore.Get();
    // Without a score layer there is nothing to animate, so the prize is paid at once rather than
    // lost.
    if (!layer) {
        if (GameManager* gm = Game()) gm->SetScore(diamond);
        return;
    }
    // The counter grows by the whole prize once, while the diamonds are still flying.
    ObjRef ref = layer;
    // The original scale is kept so that the swelling to 1.6 times can be undone exactly.
    const Vec3 scale = layer->LocalScale();
    Tweens& tw = Tweens::Of(GetWorld());
    // The prize is paid at 1.9 + 0.1 = 2.0 s. A diamond lands between 1.9 s and 2.2 s after the
    // start, by the delays in StartStar.
    tw.Scale(layer, scale * 1.6f, 0.1f).SetDelay(1.9f).OnComplete([ref, scale, diamond] {
        if (GameManager::Instance) GameManager::Instance->SetScore(diamond);
        if (Object* o = ref.Get()) Tweens::Of(*o).Scale(o, scale, 0.3f);
    });
}

// Scatters one pooled diamond around the start point, pops it up after a random delay, then flies
// it to the target while it shrinks, and hides it for reuse.
void UIGame::StartStar(int i, Vec3 from, Vec3 target) {
    Object* d = starPool[size_t(i)].Get();
    if (!d) return;
    d->SetActive(false);
    Random& rnd = GetWorld().GetRandom();
    // The square root spreads the diamonds evenly over the disc; a plain random radius would crowd
    // the centre. A random value of 0.25 gives radius 150, half the radius for a quarter of the
    // area.
    const float angle = rnd.Range(0.f, 6.2831853f), r = 300 * std::sqrt(rnd.Value());
    const Vec2 s = ToScreen(from);
    if (auto* rt = d->GetComponent<RectTransform>()) rt->SetScreenPosition(s);
    // The offset is added to the position just set from the screen point, so this must follow
    // SetScreenPosition. The whole disc is centred 500 units above the start.
    d->SetPosition(d->Position() + Vec3(r * std::cos(angle), r * std::sin(angle) + 500, 0));
    d->SetLocalScale(Vec3(0));
    d->SetActive(true);
    ObjRef ref = d;
    Tweens& tw = Tweens::Of(GetWorld());
    tw.Scale(d, 0.6f, 0.1f).SetDelay(rnd.Range(0.6f, 0.9f)).OnComplete([ref, target] {
        Object* o = ref.Get();
        if (!o) return;
        Tweens& t = Tweens::Of(*o);
        t.Move(o, target, 1.f).SetDelay(0.2f);
        t.Scale(o, 0.3f, 1.f).SetDelay(0.2f).OnComplete([ref] {
            if (Object* g = ref.Get()) g->SetActive(false);
        });
    });
}

void UIGame::VipGiftAnim() {
    SetActive(lyrVipGift, true);
    SetActive(rtVipDiamond, false);
    vipDioIndex = 0;
    vipGiftCounter = 0;
    // A timer left from an earlier run would add its own steps, so it is cancelled before the new
    // one starts.
    CancelInvoke("VipGiftStep");
    // Steps fall at 0.5 s, 0.7 s and so on to the tenth at 2.3 s; the call at 2.5 s finds the pool
    // used up and ends the animation.
    InvokeRepeating("VipGiftStep", 0.5, 0.2);
}

void UIGame::VipGiftStep() {
    // The call after the last diamond stops the timer and fades the label, and the layer is hidden
    // once the fade is over. A pool shorter than ten ends the animation earlier.
    if (vipDioIndex >= VipDiamondCount || vipDioIndex >= int(vipDioPool.size())) {
        CancelInvoke("VipGiftStep");
        ObjRef layer = lyrVipGift;
        if (Label* l = lblVipGift.Get())
            Tweens::Of(GetWorld()).Fade(l, 0.f, 1.f).OnComplete([layer] { SetActive(layer, false); });
        else
            SetActive(layer, false);
        return;
    }
    ObjRef dio = vipDioPool[size_t(vipDioIndex++)];
    Object* box = rtVipGift.Get();
    Tweens& tw = Tweens::Of(GetWorld());
    // Runs when the box has finished swelling, or at once if there is no box, so the amount and
    // the diamond still appear. Ten runs bring the label from +100 to +1000.
    auto step = [this, dio, box = ObjRef(box)] {
        if (Object* b = box.Get()) Tweens::Of(*b).Scale(b, 1.f, 0.1f);
        vipGiftCounter += 100;
        if (Label* l = lblVipGift.Get()) {
            l->text = "+" + std::to_string(vipGiftCounter);
            l->GetObject().SetActive(true);
        }
        Object* d = dio.Get();
        if (!d) return;
        d->SetActive(true);
        Tweens& t = Tweens::Of(*d);
        if (auto* rt = d->GetComponent<RectTransform>())
            t.AnchoredPosY(
                d, [rt] { return rt->AnchoredPosition(); },
                [rt](const Vec2& p) { rt->SetAnchoredPosition(p); }, 250.f, 1.f);
        if (auto* img = d->GetComponent<Image>()) {
            // The diamond starts transparent, fades in for 0.6 s and out for 0.5 s while it moves
            // for 1 s, and is then hidden.
            img->color.a = 0;
            TweenRef seq = t.Sequence(d);
            seq.Append(t.Fade(img, 1.f, 0.6f));
            seq.Append(t.Fade(img, 0.f, 0.5f));
            seq.OnComplete([dio] { SetActive(dio, false); });
        }
    };
    if (box)
        tw.Scale(box, 1.2f, 0.08f).OnComplete(step);
    else
        step();
}

TemplatePtr UIGame::Template() {
    return screens::LoadScreen("UIGame", [](Object& root) { root.AddComponent<UIGame>(); });
}
