/*
 * Sets up and drives the screen where a failed run is continued or given up. Start records the
 * failure and picks the buttons from CanContinue and the count of free continues used; Update
 * turns key presses into clicks on whichever of them are shown. Free and video continues both end
 * in RewardCallback, the one place that calls ContinueGame. Two flags order the clicks:
 * videoPending_ while an answer is awaited, and done_ once the run is continued or restarted.
 */
#include "screens/UIGameOver.h"

#include "core/GameManager.h"
#include "core/Global.h"
#include "core/Logger.h"
#include "engine/scene/Fields.h"
#include "engine/scene/World.h"
#include "engine/time/Tween.h"
#include "level/Level.h"

using namespace engine;
using screens::SetActive;

UIGameOver::UIGameOver() {
    // Invoke and ShowRewarded reach these methods by string, so the names here must match the ones
    // passed there.
    Bind("ShowNoThanks", &UIGameOver::ShowNoThanks);
    Bind("OnClickContinue", &UIGameOver::OnClickContinue);
    Bind("OnClickRestart", &UIGameOver::OnClickRestart);
    Bind("RewardCallback", &UIGameOver::RewardCallback);
}

const FieldList* UIGameOver::Fields() const {
    static const auto fields = FieldSet<UIGameOver>()
                                   .Path("goContinue", &UIGameOver::goContinue)
                                   .Path("imgContinue", &UIGameOver::imgContinue)
                                   .Path("goNoThanks", &UIGameOver::goNoThanks)
                                   .Path("goTryAgain", &UIGameOver::goTryAgain)
                                   .Path("lyrGift", &UIGameOver::lyrGift)
                                   .Path("lblGiftCount", &UIGameOver::lblGiftCount)
                                   .Path("lyrVideo", &UIGameOver::lyrVideo)
                                   .Path("imgEmoji", &UIGameOver::imgEmoji);
    return &fields;
}

void UIGameOver::Awake() {
    game = GameManager::Instance;
    screens::LocaliseLabels(GetObject());
}

// A missing game or level also counts as not continuable, which leaves "try again" as the way out.
bool UIGameOver::CanContinue() const {
    if (!game || game->isChallenging) return false;
    const Level* lvl = game->currentLevel.Get();
    return lvl && lvl->doors.size() >= 2;
}

void UIGameOver::Start() {
    if (game) {
        screens::SetRecordInt(game->crm, "NonFailCounter", 0);
        screens::SetRecordInt(game->crm, "FailCounter", screens::RecordInt(game->crm, "FailCounter") + 1);
    }
    for (const ObjRef* o : {&lyrGift, &lyrVideo, &goNoThanks, &goTryAgain}) SetActive(*o, false);
    SetActive(goContinue, true);
    // Without a game the free continues count as used up, so the video layer is chosen. The label
    // shows the continue about to be spent: with 2 used it reads "3/5".
    const int used = game ? game->vipGiftCount : FreeContinues;
    if (used < FreeContinues) {
        SetActive(lyrGift, true);
        if (Label* l = lblGiftCount.Get())
            l->text = std::to_string(used + 1) + "/" + std::to_string(FreeContinues);
    } else {
        SetActive(lyrVideo, true);
    }
    if (!CanContinue()) {
        SetActive(goTryAgain, true);
        SetActive(goContinue, false);
    } else {
        // The way to decline appears two seconds after the continue button.
        Invoke("ShowNoThanks", 2);
    }
    Tweens& tw = Tweens::Of(GetWorld());
    if (Object* c = goContinue.Get()) tw.Scale(c, c->LocalScale() * 1.02f, 0.6f).SetLoops(-1, LoopType::Yoyo);
    if (Image* img = imgContinue.Get())
        tw.Color(img, Color{215 / 255.f, 215 / 255.f, 215 / 255.f, 1}, 0.6f).SetLoops(-1, LoopType::Yoyo);
    if (Image* e = imgEmoji.Get())
        e->SetSprite(sprEmoji[size_t(GetWorld().GetRandom().Range(0, int(sprEmoji.size()) - 1))]);
    // A bare screen (its template missing) has no buttons: the level starts again.
    if (!goContinue.Get() && !goTryAgain.Get()) OnClickRestart();
}

void UIGameOver::Update() {
    World& w = GetWorld();
    if (screens::MainPressed(w))
        screens::ClickIfShown(goContinue) || screens::ClickIfShown(goTryAgain);
    else if (screens::BackPressed(w))
        screens::ClickIfShown(goNoThanks) || screens::ClickIfShown(goTryAgain);
}

void UIGameOver::ShowNoThanks() {
    // The delayed call can come after the player has already chosen, so it must not bring the
    // button back.
    if (!done_) SetActive(goNoThanks, true);
}

void UIGameOver::OnClickContinue() {
    if (done_ || videoPending_ || !game || !once_.Take(GetTime().frameCount)) return;
    screens::SetRecordBool(game->crm, "Continue", true);
    if (game->vipGiftCount < FreeContinues) {
        // Counted before continuing, so the count is kept whatever the continue does next.
        ++game->vipGiftCount;
        Logger::Log("VIP GIFT COUNT: " + std::to_string(game->vipGiftCount));
        // RewardCallback ignores answers while nothing is pending, so the flag is raised even for
        // a free continue, which then takes the same path as a finished video.
        videoPending_ = true;
        RewardCallback(int(Global::RewardedResult::Finished));
        return;
    }
    // Raised before the request, so an answer given during the call itself is accepted.
    videoPending_ = true;
    game->ShowRewarded(ContinuePlacement, this, "RewardCallback");
}

void UIGameOver::RewardCallback(int result) {
    // Only an answer to a continue this screen asked for counts, and it continues once.
    if (!videoPending_ || done_ || !game) return;
    // Lowered before the result is checked: after an unfinished video both continue and restart
    // work again.
    videoPending_ = false;
    if (result != int(Global::RewardedResult::Finished)) return;
    done_ = true;
    game->ContinueGame();
}

void UIGameOver::OnClickRestart() {
    // A pending video blocks restarting, so a late answer cannot continue a run that was already
    // restarted.
    if (done_ || videoPending_ || !game || !once_.Take(GetTime().frameCount)) return;
    done_ = true;
    if (game->isChallenging)
        game->ChallengeCompleted(false);
    else
        game->RestartGame();
}

RectF UIGameOver::MainButtonRect() const {
    if (screens::IsShown(goContinue)) return screens::PointerRect(goContinue);
    return screens::PointerRect(goTryAgain);
}

// Until the decline button appears this falls back to "try again", which is hidden when the level
// can be continued.
RectF UIGameOver::RestartButtonRect() const {
    if (screens::IsShown(goNoThanks)) return screens::PointerRect(goNoThanks);
    return screens::PointerRect(goTryAgain);
}

TemplatePtr UIGameOver::Template() {
    return screens::LoadScreen("UIGameOver", [](Object& root) { root.AddComponent<UIGameOver>(); });
}
