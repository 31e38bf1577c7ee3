/*
 * Runs a gate from counting balls to its verdict. Start resets the count and schedules AI, which
 * adjusts the goal a second later. Balls landing in the pit raise the count, and either the
 * sweeper's arrival or a reached goal schedules CheckResult. That ends the gate once: success
 * plays the tray animation and leads through OnDoorOpened to the next stage, failure goes to
 * GameOver. isRunning marks a gate awaiting its verdict, and isEnded keeps it from starting again.
 */
#include "actors/Door.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/GameManager.h"
#include "core/Global.h"
#include "core/RemoteValues.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLabel3D.h"
#include "engine/scene/Contact.h"
#include "engine/scene/Fields.h"
#include "level/Level.h"
#include "localisation/Language.h"

namespace {
// The back wall's height once the gate is open: its guard's top at the road's level (the end of
// the tray animation, Gates/Door, written by tools/sweepers/generate.py).
constexpr float kBackOpenY = -3.35f;
}  // namespace

// These names are what Invoke uses for its delayed calls, so they must match the strings passed to
// it below.
Door::Door() {
    Bind("AI", &Door::AI);
    Bind("CheckResult", &Door::CheckResult);
    Bind("PlaySuccess", &Door::PlaySuccess);
    Bind("OnDoorOpened", &Door::OnDoorOpened);
    Bind("Close", &Door::Close);
}

std::string Door::LabelText() const {
    std::string s = std::to_string(collected);
    if (!noGoal) s += " / " + std::to_string(goal);
    return s;
}

void Door::RefreshLabel() {
    if (engine::TextLabel3D* l = lblGoal.Get()) {
        // Update calls this each frame while the gate runs, so the label is written only when its
        // text has changed.
        std::string t = LabelText();
        if (l->text != t) l->text = std::move(t);
    }
}

void Door::Start() {
    game = GameManager::Instance;
    collidedNames.clear();
    // When entry 10 of the VIP flags is set, the goal from the level data is replaced, except at a
    // challenge gate: stage 2 then asks for 40.
    if (game && game->vip && game->vip->size() > 10 && (*game->vip)[10] && !isChallenge)
        goal = stage * 10 + 20;
    collected = 0;
    RefreshLabel();
    if (engine::TextLabel3D* w = lblWarning.Get())
        if (Language* lang = game ? game->lang.Get() : nullptr) {
            if (!lang->font.empty()) w->style.font = lang->font;
            w->text = lang->GetGreeting();
        }
    if (engine::Object* p = prtCompleted.Get()) p->SetActive(false);
    Invoke("AI", 1);
}

void Door::AI() {
    if (!game) game = GameManager::Instance;
    const RemoteValues* r = game ? game->remote.get() : nullptr;
    const Level* level = game ? game->currentLevel.Get() : nullptr;
    // The goal is shifted relative to its present value, so this must run only once per gate. A
    // run of successes takes precedence over a run of failures.
    if (r && r->autoDifficulty && game->levelWithoutFail >= r->successCount) {
        goal += 7;
    } else if (r && r->autoDifficulty && game->levelWithFail >= r->failCount) {
        goal -= level && level->type == Level::Type::Challenge ? 20 : 10;
    }
    // Catches a goal that the easing pushed to zero or below: 10 - 10 = 0 becomes 5, while 12 - 10
    // = 2 stays.
    if (goal < 1) goal = 5;
    // The cap comes last so that it also limits a raised goal: in stage 1 a goal of 58 + 7 = 65
    // becomes 60.
    if (level && level->type != Level::Type::Challenge && level->type != Level::Type::Wide)
        goal = std::min(goal, stage * 10 + 50);
    RefreshLabel();
}

void Door::Count(const engine::Contact& c) {
    if (c.otherTag != "Ball" && c.otherTag != "Human") return;
    // Only what has fallen into the pit counts, not a ball brushing the gate's sides on the road.
    if (!InPit(c.point)) return;
    // A ball touches the pit many times but counts once, recognised by its name. Two objects with
    // the same name count as one.
    if (std::find(collidedNames.begin(), collidedNames.end(), c.otherName) != collidedNames.end()) return;
    collidedNames.push_back(c.otherName);
    // The first ball can start the gate before the sweeper arrives. After the verdict, late balls
    // still add to the count and the level score but do not restart it.
    if (!isRunning && !isEnded) isRunning = true;
    collected += 1;
    if (!game) game = GameManager::Instance;
    if (game) game->levelScore += 1;
}

bool Door::InPit(const engine::Vec3& point) const {
    const engine::Object& o = GetObject();
    // At or below the gate's origin a point counts wherever it is. Higher up, as for a ball
    // landing on others, it must lie between the gate's origin and the back wall, measured along
    // the gate's own z so that a turned gate works too.
    if (point.y <= o.Position().y) return true;
    const engine::Object* back = trnBack.Get();
    if (!back) return false;
    const float z = o.InverseTransformPoint(point).z;
    return z > 0 && z < back->LocalPosition().z;
}

void Door::OnCollisionEnter(const engine::Contact& c) {
    Count(c);
}

void Door::OnTriggerEnter(const engine::Contact& c) {
    // The sweeper enters with the colliders of its parts; its root carries the tag.
    bool sweeper = false;
    for (engine::Object* o = c.other.Get(); o && !sweeper; o = o->Parent()) sweeper = o->tag == "Sweeper";
    if (!sweeper) return;
    if (engine::BoxCollider* b = cllDoor.Get()) b->SetEnabled(false);
    if (!isRunning && !isEnded) isRunning = true;
    // The sweeper's parts enter one after another; while a check is pending, further parts do not
    // schedule a second one.
    if (!IsInvoking("CheckResult")) {
        if (!game) game = GameManager::Instance;
        const Level* level = game ? game->currentLevel.Get() : nullptr;
        Invoke("CheckResult", level && level->type == Level::Type::Challenge ? 4.0 : 3.0);
    }
}

void Door::Update() {
    if (!isRunning) return;
    RefreshLabel();
    // isGoalReached keeps this from scheduling a new check each frame. It may join the one set by
    // the sweeper: with arrival at 0 s and the goal reached at 1 s, the verdict falls at 2.2 s
    // instead of 3.
    if (!noGoal && collected >= goal && !isGoalReached) {
        Invoke("CheckResult", 1.2);
        isGoalReached = true;
    }
}

void Door::CheckResult() {
    // The first check to fire decides; one still pending after it ends here.
    if (!isRunning) return;
    isRunning = false;
    isEnded = true;
    RefreshLabel();
    if (noGoal || collected >= goal) {
        Completed();
    } else if (GameManager* gm = game ? game : GameManager::Instance) {
        gm->GameOver(this);
    }
}

void Door::Completed() {
    Invoke("PlaySuccess", 1);
    ChangeColor();
    engine::Animator* a = anim.Get();
    // With a controller, opening is left to the animation, which reaches OnDoorOpened by its bound
    // name.
    if (a && a->controller) {
        a->SetEnabled(true);
        a->SetTrigger("Tray");
    } else {
        OnDoorOpened();  // a gate without its animation opens at once
    }
}

void Door::PlaySuccess() {
    engine::AudioSource* s = asSuccess.Get();
    if (!s) return;
    if (!s->clip) s->SetClip("success");
    s->Play();
}

void Door::OnDoorOpened() {
    if (!game) game = GameManager::Instance;
    if (game && game->haptic) engine::Haptics::Play(engine::Haptics::Kind::HeavyImpact);
    if (engine::Object* p = prtCompleted.Get()) p->SetActive(true);
    if (game) game->NextStage(this);
}

void Door::ChangeColor() {
    game = GameManager::Instance;
    if (!game) return;
    engine::Color c;
    // The first match wins: challenge, VIP skin, rewarded level, then the level's own colour. Skin
    // 9 is VIP entry 0, and a skin past the end of that list falls through to the later cases.
    // Level 1 takes entry 0; the max keeps a level of 0 from becoming a huge index.
    if (game->isChallenging)
        c = Global::challengeRoadColor;
    else if (game->levelSkin >= 9 && size_t(game->levelSkin - 9) < Global::vipRoadColors.size())
        c = Global::vipRoadColors[size_t(game->levelSkin - 9)];
    else if (game->isRewardedLevel)
        c = Global::roadColors[18];
    else
        c = Global::roadColors[size_t(std::max(game->level - 1, 0)) % Global::roadColors.size()];
    auto paint = [&c](engine::MeshRenderer* r) {
        if (r) r->material()->color = c;
    };
    if (engine::Object* t = lyrTray.Get()) paint(t->GetComponent<engine::MeshRenderer>());
    for (auto& r : rndShoulders) paint(r.Get());
}

// Puts the gate straight into its passed state, without counting, a verdict or a call to
// NextStage. The animator is switched off before the parts are placed by hand.
void Door::Close() {
    if (engine::Animator* a = anim.Get()) a->SetEnabled(false);
    if (auto* b = GetObject().GetComponent<engine::BoxCollider>()) b->SetEnabled(false);
    if (engine::Object* t = lyrTray.Get()) t->SetLocalPosition({0, 0.1906677f, 3});
    ChangeColor();
    if (engine::Object* b = trnBarrier1.Get()) b->SetEuler({150, -90, -90});
    if (engine::Object* b = trnBarrier2.Get()) b->SetEuler({30, -90, -90});
    // The back wall stands where the tray animation leaves it, under the road, so the sweeper
    // placed in the pit drives on.
    if (engine::Object* b = trnBack.Get()) b->SetLocalPosition({0, kBackOpenY, b->LocalPosition().z});
}

const engine::FieldList* Door::Fields() const {
    using F = engine::FieldSet<Door>;
    static const auto fields =
        F().Value("stage", &Door::stage)
            .Value("goal", &Door::goal)
            .Value("noGoal", &Door::noGoal)
            .Value("isChallenge", &Door::isChallenge)
            .Path("lblGoal", &Door::lblGoal)
            .Path("lblWarning", &Door::lblWarning)
            .Path("lyrWarning", &Door::lyrWarning)
            .Path("prtCompleted", &Door::prtCompleted)
            .Path("lyrTray", &Door::lyrTray)
            .Path("trnBack", &Door::trnBack)
            .Custom("rndShoulders",
                    [](Door& d, const nlohmann::json& v, const engine::FieldReader& r) {
                        if (!v.is_array()) return r.Bad("rndShoulders", "an array of paths");
                        // The list gets its full length first, since each path is resolved later
                        // and writes to its own index. A slot that stays empty is skipped by
                        // ChangeColor.
                        d.rndShoulders.assign(v.size(), {});
                        for (size_t i = 0; i < v.size(); ++i) {
                            if (!v[i].is_string()) return r.Bad("rndShoulders", "an array of paths");
                            F::DeferPath<engine::MeshRenderer>(
                                r, "rndShoulders", v[i].get<std::string>(), engine::Ref<Door>(&d),
                                [i](Door& s, engine::MeshRenderer* o) { s.rndShoulders[i] = o; });
                        }
                    })
            .Path("trnBarrier1", &Door::trnBarrier1)
            .Path("trnBarrier2", &Door::trnBarrier2)
            .Path("anim", &Door::anim)
            .Path("cllDoor", &Door::cllDoor)
            .Path("asSuccess", &Door::asSuccess);
    return &fields;
}
