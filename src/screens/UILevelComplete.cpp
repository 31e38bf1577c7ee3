/*
 * Pays out what a finished level earned, then any completed missions, and moves on to the next
 * level. A claim, plain or multiplied by a rewarded video, leads to StartPayout; AnimateStars then
 * turns levelScore into flying diamonds, and CheckMissions either opens the mission panel and pays
 * its rewards or goes to Close. The steps are chained by delayed calls and tween callbacks, so the
 * screen can be destroyed between any two of them. For that reason unpaid amounts are kept in
 * levelScore, flying and missionScore, from which OnDestroy settles the rest.
 */
#include "screens/UILevelComplete.h"

#include <algorithm>
#include <cmath>

#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "level/Level.h"
#include "localisation/Language.h"
#include "persistence/Database.h"
#include "screens/UI.h"
#include "screens/UIMissionItem.h"
#include "services/Services.h"

using namespace engine;
using screens::SetActive;

namespace {

// Keys in the mission record that mark a reward as taken, indexed by mission kind like the rows
// and missionScore.
const char* const kDone[3] = {"DoneFruit", "DoneLevel", "DoneObject"};

// A missing record, a missing key or a value that is not a 32-bit integer all read as 0, so a
// mission can start counting without being set up first.
int MissionCount(const nrbf::MapPtr& m, int kind) {
    const nrbf::Value* v = m ? m->Find(Database::MissionKey(kind)) : nullptr;
    const int32_t* i = v ? v->As<int32_t>() : nullptr;
    return i ? *i : 0;
}

void AddMission(const nrbf::MapPtr& m, int kind, int add) {
    if (m) m->Set(Database::MissionKey(kind), nrbf::Value(int32_t(MissionCount(m, kind) + add)));
}

// The theme index is the fifth entry of the stored array. A missing or shorter array gives -1,
// which Awake and Start treat as no next theme.
int NextThemeOf(const nrbf::MapPtr& crm) {
    const nrbf::Value* v = crm ? crm->Find(std::string("AskUnlockIndex")) : nullptr;
    const nrbf::IntArray* a = v ? v->As<nrbf::IntArray>() : nullptr;
    return a && *a && (*a)->size() > 4 ? (**a)[4] : -1;
}

void Transaction(int level, int amount, int finalAmount, const std::string& source) {
    Services::Report("Transaction",
                     [&] { Services::Analytics().Transaction("gem", level, amount, finalAmount, source); });
}

}  // namespace

UILevelComplete::UILevelComplete() {
    // These names are used as strings by Invoke, CancelInvoke and ShowRewarded, so renaming a
    // method means changing both places.
    Bind("ShowNoThanks", &UILevelComplete::ShowNoThanks);
    Bind("OnClickClaim", &UILevelComplete::OnClickClaim);
    Bind("OnClickClaim2X", &UILevelComplete::OnClickClaim2X);
    Bind("RewardCallback", &UILevelComplete::RewardCallback);
    Bind("AnimateStars", &UILevelComplete::AnimateStars);
    Bind("CheckMissions", &UILevelComplete::CheckMissions);
    Bind("HideMission", &UILevelComplete::HideMission);
    Bind("Close", &UILevelComplete::Close);
    Bind("OnClickGetNewSkin", &UILevelComplete::OnClickGetNewSkin);
    Bind("OnClickGetNewTheme", &UILevelComplete::OnClickGetNewTheme);
    Bind("OnClickWithoutSkin", &UILevelComplete::OnClickWithoutSkin);
}

const FieldList* UILevelComplete::Fields() const {
    static const auto fields = FieldSet<UILevelComplete>()
                                   .Path("lblScore", &UILevelComplete::lblScore)
                                   .Path("lblLevelScore", &UILevelComplete::lblLevelScore)
                                   .Path("lblClaim", &UILevelComplete::lblClaim)
                                   .Path("lblGiftLevel", &UILevelComplete::lblGiftLevel)
                                   .Path("imgBar", &UILevelComplete::imgBar)
                                   .Path("goGift", &UILevelComplete::goGift)
                                   .Path("imgCurrentTheme", &UILevelComplete::imgCurrentTheme)
                                   .Path("imgNextTheme", &UILevelComplete::imgNextTheme)
                                   .Path("rtBar", &UILevelComplete::rtBar)
                                   .Path("goClaim", &UILevelComplete::goClaim)
                                   .Path("goClaim2X", &UILevelComplete::goClaim2X)
                                   .Path("imgClaim2X", &UILevelComplete::imgClaim2X)
                                   .Path("goContinue", &UILevelComplete::goContinue)
                                   .Path("goGetNewSkin", &UILevelComplete::goGetNewSkin)
                                   .Path("goGetNewTheme", &UILevelComplete::goGetNewTheme)
                                   .Path("goWithoutSkin", &UILevelComplete::goWithoutSkin)
                                   .Path("lyrLevel", &UILevelComplete::lyrLevel)
                                   .Path("lyrClaim", &UILevelComplete::lyrClaim)
                                   .Path("lyrMission", &UILevelComplete::lyrMission)
                                   .Path("trnMissions", &UILevelComplete::trnMissions)
                                   .Path("goStar", &UILevelComplete::goStar)
                                   .Path("rtStar", &UILevelComplete::rtStar)
                                   .Path("asClaim", &UILevelComplete::asClaim)
                                   .Path("imgEmoji", &UILevelComplete::imgEmoji)
                                   .Path("anim", &UILevelComplete::anim);
    return &fields;
}

int UILevelComplete::ClaimX() const {
    return game ? screens::RecordInt(game->crm, "ClaimX", 2) : 2;
}

void UILevelComplete::SetClaimX(int v) {
    if (game) screens::SetRecordInt(game->crm, "ClaimX", v);
}

// A multiplier of 2 takes the default, as does any value outside 3 to 6.
int UILevelComplete::PlacementFor(int claimX) {
    switch (claimX) {
        case 3:
            return 27;
        case 4:
            return 28;
        case 5:
            return 29;
        case 6:
            return 30;
        default:
            return 24;
    }
}

// Returns the bar's fill and the percentage for a cycle of three levels. The fill is the share
// still missing, not the share reached: level 2 gives 2/3 and 33, level 3 gives 1/3 and 67, level
// 4 gives 0 and 100. Adding 3 before the second remainder keeps the result in range for levels
// below 1.
std::pair<float, int> UILevelComplete::GiftProgress(int level) {
    const int a = ((level - 1) % 3 + 3) % 3;
    const float b = float(a == 0 ? 3 : a) / 3.f;
    return {1 - b, int(std::lround(100 * b))};
}

void UILevelComplete::Awake() {
    game = GameManager::Instance;
    gameRef_ = game;
    // The mission rows (UIMissionItem: title, bar and count) by kind; the reward they count down
    // while paying, and its diamond, the picture that flies.
    for (int i = 0; i < 3; ++i) {
        // A missing row or item leaves its references empty; the payout checks them later and pays
        // without the animation.
        Object* row = trnMissions.Get() ? trnMissions.Get()->FindChild("Row" + std::to_string(i)) : nullptr;
        goMissionItem[i] = row;
        const UIMissionItem* item = row ? row->GetComponent<UIMissionItem>() : nullptr;
        lblCoin[i] = item ? item->lblCoin : nullptr;
        Object* reward = item ? item->lyrScore.Get() : nullptr;
        goDiamond[i] = reward ? reward->FindChild("Diamond") : nullptr;
    }
    // "MISSION COMPLETED" keeps the screen's own display face where the language is written in Latin.
    Object* completed = lyrMission.Get() ? lyrMission.Get()->FindChild("txtMissionCompleted") : nullptr;
    Label* completedLabel = completed ? completed->GetComponent<Label>() : nullptr;
    // Copied before the labels are localised, because that pass may replace the font; it is put
    // back afterwards for Latin languages.
    const std::string ownFont = completedLabel ? completedLabel->font : std::string();
    screens::LocaliseLabels(GetObject());
    if (const Language* lang = screens::FindLanguage(GetWorld()); completedLabel && lang && lang->isLatinFont)
        completedLabel->font = ownFont;
    // Everything starts hidden, so Start and the later steps only have to show what fits the
    // result.
    for (const ObjRef* o :
         {&goGift, &goContinue, &goClaim2X, &goClaim, &goGetNewSkin, &goGetNewTheme, &goWithoutSkin})
        SetActive(*o, false);
    nextTheme = game ? NextThemeOf(game->crm) : -1;
    // With no theme to unlock, both theme pictures go and the bar is given a fixed size.
    if (nextTheme == -1) {
        if (Image* i = imgCurrentTheme.Get()) i->GetObject().SetActive(false);
        if (Image* i = imgNextTheme.Get()) i->GetObject().SetActive(false);
        if (Object* bar = rtBar.Get())
            if (auto* rt = bar->GetComponent<RectTransform>()) rt->SetSize({320, 6.3f});
    }
    if (game) {
        if (Label* l = lblScore.Get()) l->text = std::to_string(game->score);
        if (Label* l = lblLevelScore.Get()) l->text = std::to_string(game->levelScore);
    }
}

void UILevelComplete::Start() {
    isMissionShowed = false;
    missionAnimCount = 0;
    if (!game) return;
    diamondCount = (game->levelScore + 9) / 10;
    // The two counters work against each other: a win raises this one and clears the other, and
    // the game-over screen does the reverse.
    screens::SetRecordInt(game->crm, "NonFailCounter", screens::RecordInt(game->crm, "NonFailCounter") + 1);
    screens::SetRecordInt(game->crm, "FailCounter", 0);
    if (game->level == 2)
        if (UI* u = game->ui.Get()) u->ShowAndroidRate();
    const Level* old = game->oldLevel.Get();
    // Challenges and bonus levels get the plain claim alone: no multiplier, no gift bar and no
    // delayed decline button.
    if (game->isChallenging || (old && old->type == Level::Type::Bonus)) {
        SetActive(goClaim, true);
    } else {
        // A level score above 100 lowers the stored multiplier to 4 at most. This comes before the
        // label is filled in, so the label shows the multiplier that will be paid.
        if (game->levelScore > 100 && ClaimX() > 4) SetClaimX(4);
        if (!screens::RecordBool(game->unlocked, "All")) {
            auto [fill, percent] = GiftProgress(game->level);
            if (Image* bar = imgBar.Get()) bar->fillAmount = fill;
            if (Label* l = lblGiftLevel.Get()) l->text = "%" + std::to_string(percent);
            SetActive(goGift, true);
        }
        SetActive(goClaim2X, true);
        Tweens& tw = Tweens::Of(GetWorld());
        if (Image* img = imgClaim2X.Get())
            tw.Color(img, Color{205 / 255.f, 205 / 255.f, 205 / 255.f, 1}, 0.6f).SetLoops(-1, LoopType::Yoyo);
        if (Object* b = goClaim2X.Get())
            tw.Scale(b, b->LocalScale() * 1.05f, 0.6f).SetLoops(-1, LoopType::Yoyo);
        if (Label* l = lblClaim.Get()) {
            std::string t = l->text;
            const std::string x = std::to_string(ClaimX());
            // The search resumes after the inserted number, and each "%X" in the translated text
            // is replaced, wherever the language puts it.
            for (size_t at = t.find("%X"); at != std::string::npos; at = t.find("%X", at + x.size()))
                t.replace(at, 2, x);
            l->text = t;
        }
        Invoke("ShowNoThanks", 2);
    }
    // challengeId counts from 0 but the reported day from 1, so id 0 is sent as
    // "day1_challenge_completed".
    const std::string source = game->isChallenging
                                   ? "day" + std::to_string(game->challengeId + 1) + "_challenge_completed"
                                   : std::string("level_completed");
    // Reported before anything is paid, so the final amount is worked out as the current score
    // plus the level's winnings.
    Transaction(game->level, game->levelScore, game->levelScore + game->score, source);
    if (Image* e = imgEmoji.Get())
        e->SetSprite(sprEmoji[size_t(GetWorld().GetRandom().Range(0, int(sprEmoji.size()) - 1))]);
    // Progress is added here, ahead of any claim, so CheckMissions already sees this level. The
    // object mission grows by the score before any video multiplier.
    AddMission(game->mission, int(Global::Mission::Object), game->levelScore);
    AddMission(game->mission, int(Global::Mission::Level), 1);
    // An index outside the list of pictures leaves the image as it is.
    const auto themePicture = [&](const Ref<Image>& img, int theme) {
        if (Image* i = img.Get(); i && theme >= 0 && size_t(theme) < sprThemes.size())
            i->SetSprite(sprThemes[size_t(theme)]);
    };
    if (nextTheme >= 0) {
        themePicture(imgNextTheme, nextTheme);
        themePicture(imgCurrentTheme, game->levelSkin);
    }
    // True on levels 1, 8, 15 and so on, where the next theme's picture is made to bounce.
    if (nextTheme >= 0 && (game->level - 1) % 7 == 0)
        if (Image* i = imgNextTheme.Get())
            Tweens::Of(GetWorld()).PunchScale(&i->GetObject(), Vec3(0.2f), 2, 3, 1).SetLoops(10);
    SetActive(lyrMission, false);
    SetActive(lyrLevel, true);
    missionScore = {0, 0, 0};
    // A bare screen (its template missing) has no buttons: it takes the plain claim itself.
    if (!goClaim.Get() && !goClaim2X.Get()) OnClickClaim(false);
}

void UILevelComplete::OnDestroy() {
    // Closed early (another screen replaced it): what was won and not yet shown arriving is paid now.
    GameManager* gm = gameRef_.Get();
    // Uses gameRef_ rather than the plain pointer, so a game that has already gone is noticed and
    // nothing is paid.
    if (!gm) return;
    // Sums the diamonds in flight and the mission rewards not yet launched. For example, a level
    // score of 95 is paid in tens: after four launches, three of them landed, 10 is in flight and
    // 55 is left in levelScore, so 65 is owed.
    int owed = flying;
    flying = 0;
    for (int& left : missionScore) {
        owed += left;
        left = 0;
    }
    // levelScore counts only once a claim has begun and before the mission panel opens. After that
    // it merely shows a mission's reward, which missionScore and flying already cover, and adding
    // it would pay twice.
    if (paying_ && !isMissionShowed && gm->levelScore > 0) {
        owed += gm->levelScore;
        gm->levelScore = 0;
    }
    if (owed > 0) gm->SetScore(owed);
}

void UILevelComplete::Update() {
    // Flights move before the labels are refreshed, so a diamond landing in this frame is paid
    // before the score is read.
    StepFlights(GetTime().deltaTime);
    if (game) {
        const std::string s = std::to_string(game->score), ls = std::to_string(game->levelScore);
        if (Label* l = lblScore.Get(); l && l->text != s) l->text = s;
        if (Label* l = lblLevelScore.Get(); l && l->text != ls) l->text = ls;
    }
    World& w = GetWorld();
    if (screens::MainPressed(w)) {
        // The order is the priority: the multiplied claim first, then the plain one, then the shop
        // offers. The chain stops at the first call that returns true.
        screens::ClickIfShown(goClaim2X) || screens::ClickIfShown(goClaim) ||
            screens::ClickIfShown(goGetNewSkin) || screens::ClickIfShown(goGetNewTheme);
    } else if (screens::BackPressed(w)) {
        screens::ClickIfShown(goContinue) || screens::ClickIfShown(goWithoutSkin);
    }
}

void UILevelComplete::ShowNoThanks() {
    if (!paying_) SetActive(goContinue, true);
}

// noClaimX means the multiplied claim was turned down. The stored multiplier then rises by one, up
// to claimLimit, so the next offer is higher: after declining 2X, ClaimX is 3 if the limit allows
// it.
void UILevelComplete::OnClickClaim(bool noClaimX) {
    if (paying_ || videoPending_ || !once_.Take(GetTime().frameCount)) return;
    paying_ = true;
    // Keeps the delayed call from bringing up the decline button during the payout.
    CancelInvoke("ShowNoThanks");
    if (noClaimX) SetClaimX(std::min(ClaimX() + 1, claimLimit));
    StartPayout();
}

void UILevelComplete::OnClickClaim2X() {
    if (paying_ || videoPending_ || !once_.Take(GetTime().frameCount) || !game) return;
    // Set before the video is requested, since RewardCallback drops an answer that arrives while
    // nothing is pending.
    videoPending_ = true;
    screens::SetRecordBool(game->crm, "Claim", true);
    CancelInvoke("ShowNoThanks");
    const int claimX = ClaimX();
    game->ShowRewarded(PlacementFor(claimX), this, "RewardCallback");
    Services::Report("LogAppEvent", [&] {
        Services::Social().LogAppEvent("Claim" + std::to_string(claimX) + "X", std::nullopt);
    });
}

void UILevelComplete::RewardCallback(int result) {
    // Only an answer to the video this screen asked for counts, and it pays once.
    if (!videoPending_ || paying_ || !game) return;
    videoPending_ = false;
    if (result != int(Global::RewardedResult::Finished)) {
        // The click cancelled the delayed ShowNoThanks, so the decline button has to be shown
        // here, or an unfinished video would leave only the video button.
        SetActive(goContinue, true);
        return;
    }
    paying_ = true;
    const int claimX = ClaimX();
    // The multiplied amount goes back into levelScore, so the payout needs no separate path: 80 at
    // 3X becomes 240 and is paid in steps of 24.
    game->levelScore *= claimX;
    Transaction(game->level, game->levelScore, game->levelScore + game->score,
                "claim_" + std::to_string(claimX) + "x");
    StartPayout();
}

void UILevelComplete::StartPayout() {
    SetActive(goClaim, false);
    SetActive(goClaim2X, false);
    SetActive(goContinue, false);
    if (Object* s = asClaim.Get())
        if (auto* a = s->GetComponent<AudioSource>()) a->Play();
    Trigger("LevelScore");
    // This is the worth of one diamond, not how many there are. It is worked out again because a
    // video may have multiplied the score. Rounding up keeps the flight to ten diamonds at most:
    // 95 gives nine of 10 and one of 5.
    diamondCount = std::max(1, (game ? game->levelScore + 9 : 9) / 10);
    Invoke("AnimateStars", 0.6);
}

void UILevelComplete::Trigger(const char* name) {
    if (Animator* a = anim.Get()) a->SetTrigger(name);
}

// Launches one diamond and schedules itself until levelScore is used up. The value leaves
// levelScore and enters flying in the same call, so at each moment it is counted in exactly one
// place. Without a star to copy it is paid at once.
void UILevelComplete::AnimateStars() {
    if (!game) return;
    Object* star = goStar.Get();
    const int value = std::min(diamondCount, game->levelScore);
    game->levelScore -= value;
    if (star) {
        Object* copy = screens::FlyingCopy(*star, star->Parent());
        const Vec3 target = rtStar.Get() ? rtStar.Get()->Position() : star->Position();
        GoUp(copy, target, value);
        if (auto* a = star->GetComponent<AudioSource>()) a->Play();
    } else {
        game->SetScore(value);
    }
    if (game->haptic) Haptics::Play(Haptics::Kind::Selection);
    // The last diamond gets a longer pause before the missions are looked at, which gives the
    // flights time to land.
    if (game->levelScore <= 0)
        Invoke("CheckMissions", 1.5);
    else
        Invoke("AnimateStars", 0.1);
}

void UILevelComplete::GoUp(ObjRef star, Vec3 target, int value) {
    // The diamond is paid when it arrives; the screen pays what is still in flight if it goes first.
    flying += value;
    flights_.push_back({star, target, value});
}

void UILevelComplete::StepFlights(float dt) {
    // Each frame a diamond covers a share (4 x frame time) of what is left to the counter, shrinks
    // towards nothing and spins, and arrives within 5 canvas units.
    for (size_t i = 0; i < flights_.size();) {
        Object* s = flights_[i].star.Get();
        Object* parent = s ? s->Parent() : nullptr;
        // The target is a world position while the diamond moves in its parent's space, so it is
        // converted each frame and stays right if the parent moves or scales.
        const Vec3 to = parent ? parent->InverseTransformPoint(flights_[i].target) : flights_[i].target;
        if (s) {
            // The share is capped at 1 so that a long frame cannot overshoot: at 0.02 s a diamond
            // covers 8% of the way, and from 0.25 s on all of it.
            const Vec3 at = glm::mix(s->LocalPosition(), to, std::min(1.f, dt * 4));
            s->SetLocalPosition(at);
            s->SetLocalScale(glm::mix(s->LocalScale(), Vec3(0), std::min(1.f, dt)));
        }
        // A diamond whose object has vanished counts as arrived, so its value is still paid. Depth
        // is left out of the distance.
        if (!s ||
            glm::length(Vec3(to.x, to.y, 0) - Vec3(s->LocalPosition().x, s->LocalPosition().y, 0)) < 5) {
            // The flight is copied and erased before Arrive uses it. The index stays put, because
            // the next flight has moved into this place.
            const Flight f = flights_[i];
            flights_.erase(flights_.begin() + std::ptrdiff_t(i));
            Arrive(f.star, f.value);
            continue;
        }
        s->SetLocalEuler(s->LocalEuler() + Vec3(0, 0, 500 * dt));
        ++i;
    }
}

// Mission diamonds fly by tweens lasting one second instead of through StepFlights, but are
// counted in flying the same way. The three turns of 0.3 s end just before the landing.
void UILevelComplete::FlyMissionDiamond(ObjRef star, Vec3 target, int value) {
    flying += value;
    Object* s = star.Get();
    Tweens& tw = Tweens::Of(GetWorld());
    tw.Move(s, target, 1.f);
    tw.Scale(s, 0.25f, 1.f);
    tw.Rotate(s, Vec3(0, 0, 360), 0.3f, RotateMode::Beyond360).SetLoops(3);
    Ref<UILevelComplete> self = this;
    // If the screen has gone, OnDestroy has already dealt with this value, so the callback only
    // removes the copy and pays nothing.
    tw.DelayedCall(s, 1.f, [self, star, value] {
        if (UILevelComplete* me = self.Get())
            me->Arrive(star, value);
        else if (Object* o = star.Get())
            o->GetWorld().Destroy(o);
    });
}

// Common end of both kinds of flight. The value leaves flying as it is paid, so OnDestroy cannot
// pay it again.
void UILevelComplete::Arrive(ObjRef star, int value) {
    if (Object* o = star.Get()) o->GetWorld().Destroy(o);
    flying -= value;
    if (!game) return;
    game->SetScore(value);
    Trigger("Score");
}

// Runs twice when a reward is due. The first pass finds a completed mission, opens the panel and
// returns without paying; ShowMission then calls it again, and the second pass pays every mission
// that is due. When nothing is due it goes straight to Close.
void UILevelComplete::CheckMissions() {
    if (!game || closed_) return;
    bool paid = false;
    for (int kind = 0; kind < 3; ++kind) {
        if (MissionCount(game->mission, kind) < Global::MissionLimit[size_t(kind)]) continue;
        if (screens::RecordBool(game->mission, kDone[kind])) continue;
        if (!isMissionShowed) {
            isMissionShowed = true;
            ShowMission();
            return;
        }
        // The debt and the done mark are set together before the animation: the mark prevents a
        // second payment, and missionScore lets OnDestroy pay if the screen closes midway.
        missionScore[size_t(kind)] = Global::missionCoin[size_t(kind)];
        screens::SetRecordBool(game->mission, kDone[kind], true);
        // Counted before the row is animated, because a missing row pays at once and may report
        // itself finished within that call.
        ++missionAnimCount;
        paid = true;
        AnimateMissionItem(kind);
    }
    if (!paid) Close();
}

void UILevelComplete::ShowMission() {
    Object* mission = lyrMission.Get();
    Object* level = lyrLevel.Get();
    SetActive(lyrClaim, false);
    // With either panel missing there is nothing to animate, but the second CheckMissions must
    // still be scheduled or the screen would never close.
    if (!mission || !level) {
        SetActive(lyrLevel, false);
        SetActive(lyrMission, true);
        Invoke("CheckMissions", 0.3);
        return;
    }
    // The panel grows back to the size the layout gives it (larger when the screen is wider than tall).
    const Vec3 rest = mission->LocalScale();
    mission->SetLocalScale(Vec3(0));
    mission->SetActive(true);
    Ref<UILevelComplete> self = this;
    Tweens::Of(GetWorld()).Scale(level, 0.f, 0.3f).OnComplete([self, rest] {
        UILevelComplete* me = self.Get();
        if (!me) return;
        if (Object* m = me->lyrMission.Get()) Tweens::Of(*m).Scale(m, rest, 0.3f);
        SetActive(me->lyrLevel, false);
        // The wait equals the panel's growing time, so the rows start once it has its full size.
        me->Invoke("CheckMissions", 0.3);
    });
}

// The row swells, holds and shrinks back over 0.9 s before its diamonds fly.
void UILevelComplete::AnimateMissionItem(int kind) {
    Transaction(game->level, missionScore[size_t(kind)], game->score, "mission " + std::to_string(kind + 1));
    Object* row = goMissionItem[size_t(kind)].Get();
    Ref<UILevelComplete> self = this;
    auto pay = [self, kind] {
        UILevelComplete* me = self.Get();
        if (!me || !me->game) return;
        // Overwritten only to put the mission's reward in the level score label, which Update
        // refreshes; the amount still to pay is kept in missionScore.
        me->game->levelScore = Global::missionCoin[size_t(kind)];
        me->AnimateMissionDiamond(kind);
    };
    if (!row) return pay();
    Tweens& tw = Tweens::Of(GetWorld());
    TweenRef seq = tw.Sequence(row);
    seq.Append(tw.Scale(row, 1.2f, 0.3f));
    seq.AppendInterval(0.3f);
    seq.Append(tw.Scale(row, 1.f, 0.3f));
    seq.OnComplete(pay);
}

// Pays a reward in steps of up to 100, one every 0.1 s, with the row's label counting down. A
// reward of 250 would go as 100, 100 and 50. If the picture or the target is missing, each step is
// paid directly.
void UILevelComplete::AnimateMissionDiamond(int kind) {
    if (!game) return;
    int& left = missionScore[size_t(kind)];
    const int value = std::min(100, left);
    left -= value;
    if (Label* l = lblCoin[size_t(kind)].Get()) l->text = std::to_string(left);
    if (game->haptic) Haptics::Play(Haptics::Kind::Selection);
    Object* picture = goDiamond[size_t(kind)].Get();
    if (picture && rtStar.Get()) {
        Object* copy = screens::FlyingCopy(*picture, picture->Parent(), 0.5f);
        FlyMissionDiamond(copy, rtStar.Get()->Position(), value);
    } else {
        game->SetScore(value);
    }
    if (left <= 0) {
        CompletedMissonAnimate();
        return;
    }
    Ref<UILevelComplete> self = this;
    Tweens::Of(GetWorld()).DelayedCall(&GetObject(), 0.1f, [self, kind] {
        if (UILevelComplete* me = self.Get()) me->AnimateMissionDiamond(kind);
    });
}

void UILevelComplete::CompletedMissonAnimate() {
    // Several rows can pay at the same time, so only the last to finish hides the panel. The delay
    // outlasts the one-second flight of the final diamonds.
    if (--missionAnimCount <= 0) Invoke("HideMission", 2.2);
}

void UILevelComplete::HideMission() {
    Object* mission = lyrMission.Get();
    if (!mission) return Close();
    Ref<UILevelComplete> self = this;
    Tweens::Of(GetWorld()).Scale(mission, 0.f, 0.3f).OnComplete([self] {
        if (UILevelComplete* me = self.Get()) me->Invoke("Close", 0.1);
    });
}

void UILevelComplete::Close() {
    if (!game || closed_) return;
    // Set first, so a repeated call cannot start the next level twice.
    closed_ = true;
    // When ShowReward returns true this screen does nothing further, and neither the offers nor
    // the next level follow from here.
    if (game->ShowReward()) return;
    // ShowMission hides the level panel, so the shop offers below are made only when no mission
    // was shown.
    const bool levelPanel = screens::IsShown(lyrLevel);
    if (levelPanel && !screens::RecordBool(game->tip, "GetSkin") && game->score > 3000) {
        // Each offer is made once, and marked before it is shown. With 7000 points and neither
        // made yet, the skin comes first and the theme waits for a later level.
        screens::SetRecordBool(game->tip, "GetSkin", true);
        SetActive(goWithoutSkin, true);
        SetActive(goGetNewSkin, true);
        return;
    }
    if (levelPanel && !screens::RecordBool(game->tip, "GetTheme") && game->score > 6000) {
        screens::SetRecordBool(game->tip, "GetTheme", true);
        SetActive(goWithoutSkin, true);
        SetActive(goGetNewTheme, true);
        return;
    }
    game->StartNextLevel();
}

void UILevelComplete::OnClickGetNewSkin() {
    if (!game || !once_.Take(GetTime().frameCount)) return;
    if (UI* u = game->ui.Get()) u->ShowStore();
}

void UILevelComplete::OnClickGetNewTheme() {
    if (!game || !once_.Take(GetTime().frameCount)) return;
    // Set before the store is opened, so that the tab is already chosen when it is built.
    game->storeTabId = 3;
    if (UI* u = game->ui.Get()) u->ShowStore();
}

// Starts the next level directly: Close has already run by the time this button shows and would
// return at once.
void UILevelComplete::OnClickWithoutSkin() {
    if (!game || !once_.Take(GetTime().frameCount)) return;
    game->StartNextLevel();
}

// The shop offers are not in the list, so while one is up the result is the button that passes it
// by and goes on to the next level. With nothing shown the rectangle is empty.
RectF UILevelComplete::MainButtonRect() const {
    for (const ObjRef* o : {&goClaim2X, &goClaim, &goContinue, &goWithoutSkin})
        if (screens::IsShown(*o)) return screens::PointerRect(*o);
    return {};
}

TemplatePtr UILevelComplete::Template() {
    return screens::LoadScreen("UILevelComplete", [](Object& root) { root.AddComponent<UILevelComplete>(); });
}
