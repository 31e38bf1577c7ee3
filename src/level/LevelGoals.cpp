// Goals, colours, keys and fruits of a level being built.
#include "actors/Ball.h"
#include "actors/Fruit.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Template.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "level/LevelRules.h"
#include "persistence/Database.h"

namespace {

// An int entry of a save map; 0 when it is missing or of another kind.
int MapInt(const nrbf::MapPtr& map, const nrbf::Key& key) {
    if (!map) return 0;
    const nrbf::Value* v = map->Find(key);
    if (!v) return 0;
    if (const int32_t* i = v->As<int32_t>()) return *i;
    // Integers of either width are accepted; a 64-bit one is narrowed to int.
    if (const int64_t* l = v->As<int64_t>()) return int(*l);
    return 0;
}

// Goes through material() and not sharedMaterial, since the renderers painted here need colours of
// their own; writing to a shared material would recolour everything that uses it.
void Paint(engine::MeshRenderer* r, const engine::Color& c) {
    if (!r) return;
    if (engine::MaterialPtr m = r->material()) m->color = c;
}

}  // namespace

// Looks at direct children only and keeps two counts: every ball gets a number for its name, but
// exploding balls add nothing to the goal. With 85 plain balls, 2 exploding ones and one blender,
// the names run from 0 to 86, ballCount grows by 85 and n is 55, which gives a goal of 40.
int Level::GetGoal(engine::Object* stage, int slot) {
    if (!stage || slot < 0 || slot > 2) return 0;
    int n = 0;
    int ball = 0;
    const std::string prefix = "Ball_" + std::to_string(slot) + "_";
    for (engine::Object* c : stage->Children()) {
        if (Ball* b = c->GetComponent<Ball>()) {
            c->name = prefix + std::to_string(ball++);
            if (!b->explode) {
                n += 1;
                // Added to, not assigned, so a second piece measured for the same slot adds to the
                // first one's count.
                ballCount[size_t(slot)] += 1;
            }
        } else if (c->name == "Blender") {
            n -= 30;
        }
    }
    const int base = game ? game->goal : Global::StartGoal;
    // The count is passed by address because GoalFromCount overwrites it when the piece has too
    // few balls to set a goal itself.
    return LevelRules::GoalFromCount(n, base, slot, &ballCount[size_t(slot)]);
}

// Picks balls by tag, whereas GetGoal picks them by component, so a ball needs both. A skin from 1
// up to the end of the table gives all balls one colour; 0 or an index outside the table draws a
// colour per ball.
void Level::SetBallColor(engine::Object* stage) {
    if (!stage) return;
    const int skin = game ? game->ballSkin : 0;
    for (engine::Object* c : stage->Children()) {
        if (c->tag != "Ball") continue;
        engine::Color col;
        if (skin != 0 && skin > 0 && skin < int(Global::ballSkinColors.size()))
            col = Global::ballSkinColors[size_t(skin)];
        else
            col = Global::ballColors[size_t(RandomRange(0, int(Global::ballColors.size()) - 1))];
        Paint(c->GetComponent<engine::MeshRenderer>(), col);
    }
}

// LevelRules decides the colours and this only applies them. The mtr materials are shared, so a
// change shows on everything that uses them, and each is tested because a template may leave it
// unset.
void Level::SetColors() {
    const int L = game ? game->level : 1;
    const LevelRules::Colors c = LevelRules::ColorsFor(
        L, game ? game->levelSkin : 0, game && game->isRewardedLevel, game && game->isChallenging);
    if (mtrRoad) mtrRoad->color = c.road;
    if (mtrShattered) mtrShattered->color = c.road;
    if (mtrShoulder) mtrShoulder->color = c.shoulder;
    // Vip puts the city material on the ocean so both share one colour, and does nothing to the
    // ocean while rndOcean is empty. World changes the ocean's texture, provided the template
    // lists enough of them. Unchanged keeps whatever the shared materials last held.
    switch (c.ocean) {
        case LevelRules::Colors::Ocean::Vip:
            if (mtrCity) mtrCity->color = c.city;
            if (engine::MeshRenderer* o = rndOcean.Get(); o && mtrCity) o->sharedMaterial = mtrCity;
            break;
        case LevelRules::Colors::Ocean::World:
            if (mtrCity) mtrCity->color = c.city;
            if (mtrOcean && size_t(c.oceanTexture) < txtOcean.size())
                mtrOcean->mainTexture = txtOcean[size_t(c.oceanTexture)];
            break;
        case LevelRules::Colors::Ocean::Unchanged:
            break;
    }
    for (auto& r : rndNextRoad) Paint(r.Get(), c.nextRoad);
    Paint(rndTunnel.Get(), c.nextRoad);
    for (auto& r : rndNextShoulder) Paint(r.Get(), c.nextShoulder);
}

void Level::AddKey() {
    if (!game || !game->preKey) return;
    const int L = game->level;
    // No key on level 1, none when keyLevel has already reached this level, and none once three
    // are held. With keyLevel 5, level 5 gets no key but level 6 can.
    if (L < 2 || game->keyLevel >= L || game->key > 2) return;
    const int slot = Global::debug ? 0 : RandomRange(0, 2);
    engine::Object* parent = trnBalls[size_t(slot)].Get();
    if (!parent) return;
    engine::Object* k = game->preKey->Instantiate(GetWorld(), parent);
    if (!k) return;
    const float x = GetWorld().GetRandom().Range(-2.2f, 2.2f);
    k->SetLocalPosition({x, 0.9f, float(RandomRange(3, 15))});
}

void Level::AddFruit() {
    if (!game || !game->preFruit) return;
    const int L = game->level;
    if (L < 3) return;
    // Missing map entries read as 0, so a fresh save passes this test and the one on the fruit
    // count below. A "Played" value that has reached this level means no fruit.
    if (MapInt(game->mission, std::string("Played")) >= L) return;
    const auto fruitKind = static_cast<int32_t>(Global::Mission::Fruit);
    if (MapInt(game->mission, Database::MissionKey(fruitKind)) >= Global::MissionLimit[size_t(fruitKind)])
        return;
    engine::Object* parent = trnBalls[size_t(RandomRange(0, 2))].Get();
    if (!parent) return;
    engine::Object* f = game->preFruit->Instantiate(GetWorld(), parent);
    if (!f) return;
    f->SetLocalPosition({0, 0, 12});
    if (Fruit* fruit = f->GetComponent<Fruit>()) fruit->SetFruit(RandomRange(0, 2));
}
