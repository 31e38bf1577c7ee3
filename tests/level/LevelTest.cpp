// Level assembly on the real content: stage selection, goals and names, special kinds, keys and
// fruits, colours, and what a missing or broken stage file does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "actors/Ball.h"
#include "actors/Door.h"
#include "actors/Fruit.h"
#include "actors/Key.h"
#include "actors/Moving.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/World.h"
#include "level/Level.h"
#include "level/LevelContent.h"
#include "level/LevelRules.h"
#include "persistence/Database.h"

namespace {

namespace fs = std::filesystem;

// Balls that count for a piece's goal, less thirty per blender (what the goal rule measures).
int Countable(engine::Object* piece) {
    // Only direct children count. A piece with 50 balls, five of them exploding, and one blender
    // gives 45 - 30 = 15, so the result can fall below zero. The Ball component is looked for
    // first, and the name matters only for children without one.
    int n = 0;
    for (engine::Object* c : piece->Children()) {
        if (Ball* b = c->GetComponent<Ball>())
            n += b->explode ? 0 : 1;
        else if (c->name == "Blender")
            n -= 30;
    }
    return n;
}

// Finds the stage piece in a slot by its Road child, because a slot also holds children that are
// not pieces, such as keys and fruits. Returns null for an empty slot as well as for one without a
// piece, so callers assert on the result before they use it. The Road is found even when it is
// switched off, which is its state after a build.
engine::Object* Piece(Level* l, int slot) {
    engine::Object* s = l->trnBalls[size_t(slot)].Get();
    if (!s) return nullptr;
    for (engine::Object* c : s->Children())
        if (c->FindChild("Road")) return c;
    return nullptr;
}

// Fixture for building levels from the real assets. Tests set fields of `game` first and build
// afterwards, since the build takes its level number, goal, skin, VIP flags and missions from
// there. Each level is instantiated into `world` and stays there until a test destroys it or the
// fixture ends.
class LevelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Clearing comes before the templates are assigned, so they are loaded afresh from the
        // current resource root. BrokenContentTest relies on this: it moves the root and then
        // calls this method.
        engine::Resources::ClearCache();
        LevelContent::Register();
        LevelContent::AssignTemplates(game);
        game.level = 1;
        game.goal = 10;
        game.ballSkin = 0;
        game.mission = nrbf::MakeMap();
        // All VIP flags start off, which gives the ordinary stage selection; the VIP test turns on
        // one of them.
        game.vip = std::make_shared<std::vector<bool>>(Global::VipItemCount, false);
        // A static flag outlives the fixture, so a test that stopped early with it on would change
        // the key rules for the next one.
        Global::debug = false;
    }
    void TearDown() override { engine::Resources::ClearCache(); }

    // Null stands for a missing template, a failed instantiation or an object without a Level, so
    // one assertion in the test covers all three.
    Level* Make(const engine::TemplatePtr& t) {
        engine::Object* o = t ? t->Instantiate(world) : nullptr;
        return o ? o->GetComponent<Level>() : nullptr;
    }
    Level* BuildNormal(int id, bool isOld = false, std::array<int, 3> ids = {0, 0, 0}) {
        Level* l = Make(game.preLevel);
        if (!l) return nullptr;
        // The ids go in before Build because a continue (`isOld` true) takes its stages from them.
        // A fresh build overwrites them with its own choice.
        l->stageIds = ids;
        l->Build(id, &game, isOld);
        return l;
    }

    engine::World world;
    GameManager game;
};

// Bounds that are equal demand one exact stage, while wider ones such as 80 to 87 accept whatever
// the fallback draws. Level id 1 must give stages 1, 9 and 52, and id 41 must give 80, then
// something from 90 to 97, then 55.
TEST_F(LevelTest, StageGridWalkAndItsFallbacks) {
    struct Case {
        int id;
        std::array<std::pair<int, int>, 3> ranges;  // stage id bounds per slot
    } cases[] = {
        {1, {{{1, 1}, {9, 9}, {52, 52}}}},      {2, {{{2, 2}, {10, 10}, {61, 61}}}},
        {33, {{{33, 33}, {41, 41}, {55, 55}}}},  // row 41, column 3
        {41, {{{80, 80}, {90, 97}, {55, 55}}}},  // the grid names 80, then the fallback takes over
        {-1, {{{80, 87}, {90, 97}, {55, 55}}}},  // the level order is exhausted
        {0, {{{80, 87}, {90, 97}, {55, 55}}}},
    };
    for (const Case& c : cases) {
        Level* l = BuildNormal(c.id);
        ASSERT_TRUE(l);
        for (int i = 0; i < 3; ++i) {
            // Build writes the chosen ids back into `stageIds`, so the choice can be compared with
            // both the table and the name of the piece that was really loaded.
            const int s = l->stageIds[size_t(i)];
            EXPECT_GE(s, c.ranges[size_t(i)].first) << "level id " << c.id << " slot " << i;
            EXPECT_LE(s, c.ranges[size_t(i)].second) << "level id " << c.id << " slot " << i;
            engine::Object* piece = Piece(l, i);
            ASSERT_TRUE(piece) << "level id " << c.id << " slot " << i;
            EXPECT_EQ(piece->name, "Stages_" + std::to_string(s));
            // The piece brings a Road of its own, which must be switched off once it is part of a
            // level.
            EXPECT_FALSE(piece->FindChild("Road")->ActiveSelf());
        }
        // The level of this round goes before the next is built, so the six cases do not pile up
        // in one world.
        world.Destroy(&l->GetObject());
    }
}

// Recomputes each slot's goal from the balls actually present and compares it with the door, so
// the test needs no fixed numbers and survives edits to the stage files.
TEST_F(LevelTest, GoalsNamesAndCountsComeFromThePieces) {
    game.level = 25;
    game.goal = 30;
    Level* l = BuildNormal(3);
    ASSERT_TRUE(l);
    float total = 0;
    for (int i = 0; i < 3; ++i) {
        engine::Object* piece = Piece(l, i);
        ASSERT_TRUE(piece);
        // The raw count goes in as the starting value and GoalFromCount may change it through the
        // pointer. The level's `ballCount` has to match the value after that call, not the one
        // before it.
        float count = float(Countable(piece));
        const int goal = LevelRules::GoalFromCount(Countable(piece), 30, i, &count);
        ASSERT_TRUE(l->GetDoor(size_t(i)));
        EXPECT_EQ(l->GetDoor(size_t(i))->goal, goal) << "slot " << i;
        EXPECT_EQ(l->ballCount[size_t(i)], count) << "slot " << i;
        total += count;
        std::set<std::string> names;
        int n = 0;
        // Numbers run over the balls in child order and skip other children, so slot 1 holds
        // Ball_1_0, Ball_1_1 and so on. Exploding balls take a number too, although they do not
        // count for the goal.
        for (engine::Object* c : piece->Children())
            if (c->GetComponent<Ball>()) {
                EXPECT_EQ(c->name, "Ball_" + std::to_string(i) + "_" + std::to_string(n++));
                names.insert(c->name);
            }
        EXPECT_EQ(names.size(), size_t(n));
        // Guards against a nearly empty piece, for which the name checks above would pass without
        // proving much.
        EXPECT_GT(n, 10);
    }
    EXPECT_EQ(l->totalBallCount, total);
}

TEST_F(LevelTest, AContinueRebuildsTheSameStages) {
    Level* first = BuildNormal(60);
    ASSERT_TRUE(first);
    const auto ids = first->stageIds;
    // If a continue drew its stages anew, a single rebuild could still match by luck; three in a
    // row make that unlikely.
    for (int k = 0; k < 3; ++k) {
        Level* again = BuildNormal(60, true, ids);
        ASSERT_TRUE(again);
        EXPECT_EQ(again->stageIds, ids);
        EXPECT_EQ(Piece(again, 0)->name, "Stages_" + std::to_string(ids[0]));
    }
}

// With VIP flag 10 set, the slots draw from 1 to 10, 11 to 20 and 21 to 30. The lower bound is 1 +
// 10 * i, so slot 2 starts at 21.
TEST_F(LevelTest, VipStagesComeFromTheirThreeSets) {
    (*game.vip)[10] = true;
    Level* l = BuildNormal(5);
    ASSERT_TRUE(l);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(l->stageIds[size_t(i)], 1 + 10 * i);
        EXPECT_LE(l->stageIds[size_t(i)], 10 + 10 * i);
        ASSERT_TRUE(Piece(l, i));
        EXPECT_EQ(Piece(l, i)->name, "Vip_" + std::to_string(l->stageIds[size_t(i)]));
    }
}

// A curly level adds the goals of its three pieces into one door and puts 15 on top. Goals of 10,
// 12 and 14, for example, would make a gate of 51.
TEST_F(LevelTest, CurlyHasOneGateForAllThreeStages) {
    for (const auto& t : game.preCurly) {
        Level* l = Make(t);
        ASSERT_TRUE(l);
        l->Build(1, &game, false);
        int sum = 0;
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(Piece(l, i));
            // The adjusted count is not needed here, so null is passed for it; only the returned
            // goal enters the sum.
            sum += LevelRules::GoalFromCount(Countable(Piece(l, i)), game.goal, i, nullptr);
        }
        // Has to stop the test on failure, because the next line reads door 0 without checking
        // that it exists.
        ASSERT_EQ(l->doors.size(), 1u);
        EXPECT_EQ(l->GetDoor(0)->goal, sum + 15);
        EXPECT_TRUE(l->splineComputer);
        // The trails through the bends add balls the goal does not count, each named apart from every
        // stage ball (the gate counts by name) and coloured like them.
        std::set<std::string> names;
        std::set<std::array<float, 3>> colours;
        int stageBalls = 0, trailBalls = 0;
        for (int i = 0; i < 3; ++i)
            for (engine::Object* b : Piece(l, i)->Children())
                if (b->tag == "Ball") names.insert(b->name), ++stageBalls;
        // The trails hang directly under the level object and not in the ball slots, which is why
        // Piece and Countable do not see their balls.
        for (engine::Object* c : l->GetObject().Children()) {
            if (c->name != "Trail") continue;
            for (engine::Object* b : c->Children()) {
                ++trailBalls;
                names.insert(b->name);
                const engine::Color col = b->GetComponent<engine::MeshRenderer>()->material()->color;
                colours.insert({col.r, col.g, col.b});
            }
        }
        EXPECT_GE(trailBalls, 60);
        EXPECT_GE(colours.size(), 3u);  // drawn per ball
        // A set drops duplicates, so its size equals the sum only if no name occurs twice, whether
        // among stage balls, among trail balls or between the two.
        EXPECT_EQ(int(names.size()), stageBalls + trailBalls);
    }
}

TEST_F(LevelTest, ChallengeAndWideGoalsFollowTheLevelsId) {
    // Ids 3 and 22 have a content file of the same number, and the piece's name must show it. Id
    // 23 lies past the last of the 22 files, so only its goal and the presence of some piece are
    // checked.
    for (auto [id, goal] : {std::pair{23, 60}, {3, 80}, {22, 60}}) {
        Level* l = Make(game.preChallenge);
        ASSERT_TRUE(l);
        l->Build(id, &game, false);
        EXPECT_EQ(l->GetDoor(0)->goal, goal) << "challenge " << id;
        ASSERT_TRUE(Piece(l, 0));
        if (id <= 22) {
            EXPECT_EQ(Piece(l, 0)->name, "Challenges_" + std::to_string(id));
        }
    }
    // There are four Wide files, so id 7 has none of its own. The check is therefore on the name's
    // prefix alone: `rfind` with position 0 gives 0 exactly when the name starts with it.
    for (auto [id, goal] : {std::pair{2, 200}, {7, 100}}) {
        Level* l = Make(game.preWide);
        ASSERT_TRUE(l);
        l->Build(id, &game, false);
        EXPECT_EQ(l->GetDoor(0)->goal, goal) << "wide " << id;
        ASSERT_TRUE(Piece(l, 0));
        EXPECT_EQ(Piece(l, 0)->name.rfind("Wide_", 0), 0u);
    }
}

// A Wide road's stream of balls passes between the wall tips of every scoop (a ball that meets a tip
// is flung across the road), and its saws guard the edges. A slide's bounds are local positions: a
// saw placed outside them would first travel across the road into them, onto the stream.
TEST_F(LevelTest, AWideRoadsStreamFitsEveryScoopAndItsSawsKeepToTheEdges) {
    float narrowest = 1e9f;  // the least gap between a model's wall tips
    for (int model = 0; model <= 10; ++model) {
        engine::TemplatePtr t = engine::Resources::LoadTemplate("Sweepers/Sweeper" + std::to_string(model));
        ASSERT_TRUE(t) << model;
        engine::Object* o = t->Instantiate(world);
        const engine::Object *l = o->FindChild("WallL"), *r = o->FindChild("WallR");
        ASSERT_TRUE(l && r) << model;
        // Measures between the facing sides of the two walls: local x -0.5 on the right wall and
        // +0.5 on the left one, both at their z +0.5 end. With those points at x = 1.2 and -1.2
        // the gap is 2.4. The minimum over all models is kept, since the stream has to fit
        // whichever scoop is in use.
        narrowest =
            std::min(narrowest, r->TransformPoint({-0.5f, 0, 0.5f}).x - l->TransformPoint({0.5f, 0, 0.5f}).x);
        world.DestroyImmediate(o);
    }
    for (int id = 1; id <= 4; ++id) {
        Level* l = Make(game.preWide);
        ASSERT_TRUE(l);
        l->Build(id, &game, false);
        engine::Object* piece = Piece(l, 0);
        ASSERT_TRUE(piece);
        std::map<int, std::pair<float, float>> rows;  // the stream's span across the road, row by row
        // `stream` is the farthest any ball lies from the centre line and `nearest` the closest
        // any saw comes to it. The huge start value lets the first saw replace it.
        float stream = 0, nearest = 1e9f;
        int saws = 0;
        for (engine::Object* c : piece->Children()) {
            const engine::Vec3 p = c->LocalPosition();
            if (c->GetComponent<Ball>()) {
                // Rows are keyed by z in rounded hundredths, because float positions of one row
                // need not be identical: 1.234 and 1.231 both give 123. The first ball of a row
                // opens its span with its own x at both ends, and later ones widen it.
                auto [it, fresh] = rows.try_emplace(int(std::lround(p.z * 100)), p.x, p.x);
                it->second = {std::min(it->second.first, p.x), std::max(it->second.second, p.x)};
                stream = std::max(stream, std::abs(p.x));
            }
            const Moving* m = c->GetComponent<Moving>();
            // Only saws that slide across the road can reach the stream, so other movers and fixed
            // children are skipped.
            if (!m || m->move != Moving::Move::X) continue;
            ++saws;
            // The simulation starts at the authored position, not at a bound, so any journey from
            // outside the bounds is measured as well.
            float x = p.x;
            int direction = 1;
            for (int step = 0; step < 1500; ++step) {  // half a minute of physics steps
                // One step covers 0.02 s, so 1500 steps make 30 s, and a speed of 2 moves the saw
                // 0.04 per step.
                x = Moving::Slide(x, direction, m->offsetStart, m->offsetEnd, 0.02f * m->speed);
                nearest = std::min(nearest, std::abs(x));
            }
        }
        // Spans are measured between ball centres, so 0.36, half a ball on each side, is added:
        // centres at -0.5 and 0.5 give a width of 1.36.
        float widest = 0;  // ball edge to ball edge
        for (const auto& [z, span] : rows) widest = std::max(widest, span.second - span.first + 0.36f);
        EXPECT_LT(widest, narrowest - 0.15f) << "wide " << id;
        // Without a saw `nearest` would keep its huge start value and the next check would pass
        // without having tested anything.
        EXPECT_GT(saws, 0) << "wide " << id;
        EXPECT_GT(nearest, stream + 1.5f) << "wide " << id;
    }
}

TEST_F(LevelTest, TheFirstChallengeIsPlayedInTheDark) {
    Level* l = Make(game.preChallenge);
    ASSERT_TRUE(l);
    l->Build(1, &game, false);
    EXPECT_EQ(engine::RenderSettings::Of(world).ambientLight, engine::Color::Bytes(30, 30, 30));
    EXPECT_FALSE(engine::RenderSettings::Of(world).fog);
    // The ocean renderer is dereferenced on the next line, so a missing one has to end the test
    // here.
    ASSERT_TRUE(l->rndOcean.Get());
    EXPECT_EQ(l->rndOcean->sharedMaterial, l->mtrNightOcean);
}

// The length is read from `zScale` after the build: 200 for a normal level and 150 for a
// challenge, with a small tolerance because the value is a float.
TEST_F(LevelTest, LevelLengthComesFromTheOcean) {
    Level* normal = BuildNormal(1);
    ASSERT_TRUE(normal);
    EXPECT_NEAR(normal->zScale, 200.f, 0.01f);
    Level* ch = Make(game.preChallenge);
    ch->Build(2, &game, false);
    EXPECT_NEAR(ch->zScale, 150.f, 0.01f);
    // A theme number out of range still gets scenery, so the next level is not laid on top of this one.
    game.levelSkin = 40;
    Level* odd = BuildNormal(1);
    EXPECT_NEAR(odd->zScale, 200.f, 0.01f);
}

TEST_F(LevelTest, KeysAndFruitsFollowTheirRules) {
    // Counts the keys in all three slots and checks the place of each on the way: at most 2.2 from
    // the middle, 0.9 high, and at a whole z from 3 to 15. The floor comparison is what demands a
    // whole number.
    auto keys = [&](Level* l) {
        int n = 0;
        for (auto& s : l->trnBalls)
            for (engine::Object* c : s->Children())
                if (Key* k = c->GetComponent<Key>()) {
                    ++n;
                    const engine::Vec3 p = c->LocalPosition();
                    EXPECT_LE(std::abs(p.x), 2.2f);
                    EXPECT_EQ(p.y, 0.9f);
                    EXPECT_EQ(p.z, std::floor(p.z));
                    EXPECT_GE(p.z, 3.f);
                    EXPECT_LE(p.z, 15.f);
                    (void)k;
                }
        return n;
    };
    auto fruits = [&](Level* l) {
        int n = 0;
        for (auto& s : l->trnBalls)
            for (engine::Object* c : s->Children())
                if (c->GetComponent<Fruit>()) {
                    ++n;
                    // A fruit has one fixed place in its slot, unlike a key, so the position is
                    // compared exactly.
                    EXPECT_EQ(c->LocalPosition(), engine::Vec3(0, 0, 12));
                }
        return n;
    };
    struct Case {
        // The first five numbers are the state put into the game before the build, and the last
        // two are how many keys and fruits the build must then place.
        int level, keyLevel, key, fruitsToday, played;
        int keys, fruits;
    } cases[] = {
        {1, 0, 0, 0, 0, 0, 0},                         // the first level has neither
        {2, 0, 0, 0, 0, 1, 0},                         // keys from level 2, fruits from level 3
        {5, 0, 0, 0, 0, 1, 1}, {5, 5, 0, 0, 0, 0, 1},  // a key was taken on this level number already
        {5, 0, 3, 0, 0, 0, 1},                         // three keys held
        {5, 0, 0, 5, 0, 1, 0},                         // today's fruits are all found
        {5, 0, 0, 0, 5, 1, 0},
    };
    for (const Case& c : cases) {
        // All five inputs are written in every round, so nothing carries over from the case
        // before. They must be in place before BuildNormal, which decides about keys and fruits.
        game.level = c.level;
        game.keyLevel = c.keyLevel;
        game.key = c.key;
        game.mission->Set(Database::MissionKey(int32_t(Global::Mission::Fruit)),
                          nrbf::Value(int32_t(c.fruitsToday)));
        game.mission->Set(std::string("Played"), nrbf::Value(int32_t(c.played)));
        Level* l = BuildNormal(4);
        ASSERT_TRUE(l);
        EXPECT_EQ(keys(l), c.keys) << "level " << c.level;
        EXPECT_EQ(fruits(l), c.fruits) << "level " << c.level;
        world.Destroy(&l->GetObject());
    }
    // Developers always find the key in the first stage.
    Global::debug = true;
    game.level = 5;
    game.key = 0;
    game.keyLevel = 0;
    // Repeated because a slot picked at random would also hit the first one now and then. With
    // three equally likely slots, five hits in a row would happen about once in 243 runs.
    for (int k = 0; k < 5; ++k) {
        Level* l = BuildNormal(4);
        int first = 0;
        for (engine::Object* c : l->trnBalls[0]->Children()) first += c->GetComponent<Key>() ? 1 : 0;
        EXPECT_EQ(first, 1);
    }
    Global::debug = false;
}

// Road and shoulder colours are looked up one below the level number: level 7 uses index 6, and
// the road of the next level uses index 7.
TEST_F(LevelTest, ColoursReachTheSharedAndTheNextRoadMaterials) {
    game.level = 7;
    Level* l = BuildNormal(7);
    ASSERT_TRUE(l);
    EXPECT_EQ(l->mtrRoad->color, Global::roadColors[6]);
    EXPECT_EQ(l->mtrShattered->color, Global::roadColors[6]);
    EXPECT_EQ(l->mtrShoulder->color, Global::shoulderColors[6]);
    EXPECT_EQ(l->mtrCity->color, Global::cityColors[1]);
    EXPECT_EQ(l->mtrOcean->mainTexture, l->txtOcean[1]);
    // Stops the test before the first next-road renderer is read from a list that might be empty.
    ASSERT_FALSE(l->rndNextRoad.empty());
    engine::MeshRenderer* next = l->rndNextRoad[0].Get();
    ASSERT_TRUE(next);
    // If the next road used the shared road material, giving it the colour of level 8 would
    // recolour the road being played as well.
    EXPECT_NE(next->sharedMaterial, l->mtrRoad);  // a colour of its own
    EXPECT_EQ(next->sharedMaterial->color, Global::roadColors[7]);
    // Balls take plain colours drawn per ball.
    std::set<std::tuple<float, float, float>> seen;
    for (engine::Object* c : Piece(l, 0)->Children())
        if (c->tag == "Ball") {
            const engine::Color col = c->GetComponent<engine::MeshRenderer>()->sharedMaterial->color;
            seen.insert({col.r, col.g, col.b});
        }
    // Requires at least three different colours within one piece, which a single colour for the
    // whole piece could not give.
    EXPECT_GT(seen.size(), 2u);
    // A ball skin paints them all alike.
    game.ballSkin = 4;
    // The skin is set before this second build because ball colours are applied while building.
    // The first level stays in the world, so the lookup goes through `skinned`.
    Level* skinned = BuildNormal(7);
    for (engine::Object* c : Piece(skinned, 1)->Children()) {
        if (c->tag != "Ball") continue;
        EXPECT_EQ(c->GetComponent<engine::MeshRenderer>()->sharedMaterial->color, Global::ballSkinColors[4]);
    }
}

TEST_F(LevelTest, PassedStagesAndPowerUpsAreRemoved) {
    Level* l = BuildNormal(1);  // stage 1 has a power-up pad
    ASSERT_TRUE(l);
    engine::Object* pad = Piece(l, 0)->FindChild("PowerUp");
    ASSERT_TRUE(pad);
    // The pad is switched off and not destroyed, so the pointer taken earlier can still be asked
    // for its state.
    l->RemovePowerUp();
    EXPECT_FALSE(pad->ActiveSelf());
    l->RemoveBalls(1);
    // The two loops bracket a three second delay: 170 frames are about 2.83 s, when the balls must
    // still be there, and 190 frames are about 3.17 s, when they must be gone. A change to the
    // delay needs new frame counts.
    for (int f = 0; f < 170; ++f) world.Frame(1.f / 60.f, false);  // just under 3 s
    EXPECT_FALSE(l->trnBalls[0]->Children().empty());
    for (int f = 0; f < 20; ++f) world.Frame(1.f / 60.f, false);
    EXPECT_TRUE(l->trnBalls[0]->Children().empty());
    // The argument 1 empties slot 0 only; the stage after it has to keep its balls.
    EXPECT_FALSE(l->trnBalls[1]->Children().empty());
    l->SetEmojiStage();
    // Slot 0 was just emptied, so its last child can only be what SetEmojiStage added. An empty
    // slot gives null here and fails the assertion below.
    engine::Object* emoji = l->trnBalls[0]->Children().empty() ? nullptr : l->trnBalls[0]->Children().back();
    ASSERT_TRUE(emoji);
    EXPECT_EQ(emoji->name, "Stages_emoji");
}

// Every file the game can ask for reads through the game's own reader without a complaint.
TEST_F(LevelTest, AllContentLoadsCleanly) {
    std::vector<std::string> paths{
        "Stages/emoji",     "Levels/Level",     "Levels/LevelRamp", "Levels/LevelHappy", "Levels/Bonus",
        "Levels/Challenge", "Levels/Wide",      "Levels/Curly1",    "Levels/Curly2",     "Themes/Bonus0",
        "Themes/Bonus1",    "Themes/Challenge", "Themes/Wide",      "Themes/Curly0",     "Themes/Curly1",
        "Pickups/Key",      "Pickups/Fruit",    "Pickups/Ball"};
    // Numbered content starts at 1 and runs up to and including n, unlike the themes, which start
    // at 0. A newly added stage file is covered only after its count here is raised.
    auto add = [&](const char* folder, int n) {
        for (int i = 1; i <= n; ++i) paths.push_back(std::string(folder) + "/" + std::to_string(i));
    };
    add("Stages", 98);
    add("Vip", 30);
    add("Wide", 4);
    add("Challenges", 22);
    add("Bonus", 10);
    add("Reward", 5);
    for (int i = 0; i < LevelContent::ThemeCount; ++i) paths.push_back("Themes/" + std::to_string(i));
    std::vector<std::string> complaints;
    // The sink collects messages of every level, so even an informational line counts as a
    // complaint. It refers to a local vector and must be replaced again before the test returns.
    auto previous =
        engine::SetLogSink([&](engine::LogLevel, const std::string& m) { complaints.push_back(m); });
    for (const std::string& p : paths) {
        engine::TemplatePtr t = engine::Resources::LoadTemplate(p);
        // A failed load is reported without ending the test, so the rest of the list is still
        // tried and the old sink is restored below.
        EXPECT_TRUE(t) << p;
        if (!t) continue;
        engine::Object* o = t->Instantiate(world);
        EXPECT_TRUE(o) << p;
        if (o) world.DestroyImmediate(o);
    }
    engine::SetLogSink(previous);
    // Reported after the old sink is back, one failure per message, so a single run shows
    // everything that is wrong with the content.
    for (const auto& c : complaints) ADD_FAILURE() << c;
}

// Content written by a test into its own assets folder.
class BrokenContentTest : public LevelTest {
  protected:
    void SetUp() override {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder; leftovers under the same name are removed first.
        dir = fs::temp_directory_path() / ("roadscoop-level-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "Stages");
        fs::create_directories(dir / "Levels");
        fs::create_directories(dir / "Level");
        const fs::path real = ROADSCOOP_ASSETS_DIR;
        // The level template and its materials are the real ones, so only the stages are broken.
        // Stages/9 is deliberately not written and serves as the missing file.
        fs::copy_file(real / "Levels" / "Level.json", dir / "Levels" / "Level.json");
        fs::copy_file(real / "Level" / "materials.json", dir / "Level" / "materials.json");
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before anything loads it.
        std::ofstream(dir / "Stages" / "1.json") << "{\"name\": \"Stage\", \"children\": [";  // cut short
        std::ofstream(dir / "Stages" / "52.json") << R"({"name":"Stages_52","children":[{"name":"Road"},
                 {"name":"Ball","tag":"Ball","components":[{"type":"Ball"},{"type":"Wobbler"}]}]})";
        engine::Resources::SetRoot(dir.string());
        // The sink and the root are both in place before the base SetUp loads templates, so
        // messages from that step are caught as well.
        previous = engine::SetLogSink([this](engine::LogLevel, const std::string& m) { lines.push_back(m); });
        LevelTest::SetUp();
    }
    void TearDown() override {
        // The sink refers to this fixture, so it is given back first. The root returns to the real
        // assets before the base class clears the cache, and the folder goes last, when nothing
        // reads from it any more.
        engine::SetLogSink(previous);
        engine::Resources::SetRoot(ROADSCOOP_ASSETS_DIR);
        LevelTest::TearDown();
        fs::remove_all(dir);
    }
    // Counts the lines that contain both texts, in any order. A line counts once, however often a
    // text occurs in it.
    int LinesWith(const std::string& a, const std::string& b = "") const {
        int n = 0;
        for (const auto& l : lines) n += l.find(a) != std::string::npos && l.find(b) != std::string::npos;
        return n;
    }

    fs::path dir;
    engine::LogSink previous;
    std::vector<std::string> lines;
};

TEST_F(BrokenContentTest, AMissingOrBrokenStageLeavesItsSlotEmpty) {
    Level* l = BuildNormal(1);
    ASSERT_TRUE(l);
    const int before = l->GetDoor(0)->goal;
    EXPECT_EQ(Piece(l, 0), nullptr);  // Stages/1 is malformed
    EXPECT_EQ(Piece(l, 1), nullptr);  // Stages/9 is missing
    EXPECT_EQ(l->GetDoor(0)->goal, before);
    // The closing quote in the search text keeps Stages/1 from matching Stages/10 and the like.
    // Exactly one line is expected, so a repeated message fails too.
    EXPECT_EQ(LinesWith("Stages/1'", "stays empty"), 1);
    EXPECT_EQ(LinesWith("Stages/9'", "stays empty"), 1);
    // An unknown component is skipped and named; the rest of the piece loads.
    ASSERT_TRUE(Piece(l, 2));
    // The ball that carries the unknown component still has its Ball component and therefore
    // counts.
    EXPECT_EQ(Countable(Piece(l, 2)), 1);
    EXPECT_EQ(LinesWith("Wobbler"), 1);
    // The grid walk goes on past empty slots.
    EXPECT_EQ(l->stageIds, (std::array<int, 3>{1, 9, 52}));
}

}  // namespace
