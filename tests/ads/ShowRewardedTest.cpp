// The game's one entry point for rewarded videos, over the ad wrapper and the simulated SDK: the
// attribution reports at the edges of the placement table (the no-video paths are in tests/core).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ads/OrvexAdaptor.h"
#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/core/Log.h"
#include "engine/platform/Storage.h"
#include "engine/scene/World.h"
#include "screens/UI.h"
#include "services/Services.h"

namespace fs = std::filesystem;
using Result = Global::RewardedResult;

namespace {

// The name bound here must match the one the test passes to ShowRewarded, as the callback is found
// by that string.
class Asker : public engine::ComponentOf<Asker> {
  public:
    std::vector<std::pair<Result, double>> got;  // outcome, game time it arrived
    Asker() { BindRewardedCallback(*this, "SkipRewardCallback", &Asker::Callback); }
    void Callback(Result r) { got.emplace_back(r, GetTime().time); }
};

// Keeps the tokens in the order they were sent and contacts nothing, so a test can compare the
// whole sequence.
struct Tracked : AttributionClient {
    std::vector<std::string> tokens;
    void Start(const std::string&, const std::string&, const std::string&) override {}
    void Track(const std::string& token) override { tokens.push_back(token); }
};

// Builds a game manager, screen manager and ad wrapper over a private data directory. The process
// id in its name keeps test processes running side by side out of each other's files. The world is
// held by pointer so that it can be made after the directory and services are set, and dropped
// before they go.
struct ShowRewarded : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("rs-showrewarded-" + std::to_string(::getpid()));
    std::unique_ptr<engine::World> world;
    GameManager* gm = nullptr;
    Asker* asker = nullptr;
    std::shared_ptr<Tracked> tracked = std::make_shared<Tracked>();
    OXAdvertisementManager& sdk = OXAdvertisementManager::Instance();
    engine::LogSink oldSink;

    void SetUp() override {
        // Silences the log for the test and keeps the former sink, which TearDown puts back.
        oldSink = engine::SetLogSink([](engine::LogLevel, const std::string&) {});
        fs::create_directories(dir);
        engine::SetDataDirOverride(dir.string());
        // Installed before the world exists, so the components find the recording client from
        // their first call on.
        Services::Install(nullptr, tracked, nullptr);
        sdk.Reset();
        world = std::make_unique<engine::World>();
        sdk.SetWorld(world.get());
        // The references between the components are filled in inside the batch, so they are set by
        // the time it ends and the first frame runs.
        world->BeginBatch();
        engine::Object* root = world->CreateObject("Main");
        gm = world->CreateObject("GameManager", root)->AddComponent<GameManager>();
        gm->ui = world->CreateObject("Canvas", root)->AddComponent<UI>();
        gm->adAdaptor = world->CreateObject("OrvexAdaptor", root)->AddComponent<OrvexAdaptor>();
        gm->adAdaptor->ui = gm->ui;
        asker = world->CreateObject("Screen", root)->AddComponent<Asker>();
        world->EndBatch();
        Frames(1);
        // Drops whatever the start itself reported, leaving only what a test causes.
        tracked->tokens.clear();
    }
    void TearDown() override {
        // The world goes first, while the services and data directory its components use are still
        // in place; the directory is removed last.
        world.reset();
        sdk.Reset();
        Services::Clear();
        engine::SetDataDirOverride("");
        engine::SetLogSink(oldSink);
        fs::remove_all(dir);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame(1.f / 60.f);
    }
    // Turns indices into the token table into the tokens themselves, keeping their order. The
    // indices are not checked, so they must lie inside the table.
    std::vector<std::string> Tokens(const std::vector<int>& indices) const {
        std::vector<std::string> out;
        for (int i : indices) out.push_back(Global::attributionToken[size_t(i)]);
        return out;
    }
};

}  // namespace

TEST_F(ShowRewarded, EveryVideoSendsTheGeneralEventAndPlacementsBelow43TheirOwn) {
    struct Case {
        int eventId;
        std::vector<int> tokens;
    };
    // Index 6 is the general event and comes first in each list. Placement 42 is the last with its
    // own token, giving {6, 42}, while 43 gives only {6}. 255 and -1 check that ids far above or
    // below the table send the general event and nothing else.
    const Case cases[] = {{9, {6, 9}}, {0, {6, 0}}, {42, {6, 42}}, {43, {6}}, {255, {6}}, {-1, {6}}};
    for (const Case& c : cases) {
        tracked->tokens.clear();
        asker->got.clear();
        gm->ShowRewarded(c.eventId, asker, "SkipRewardCallback");
        EXPECT_EQ(tracked->tokens, Tokens(c.tokens)) << c.eventId;
        EXPECT_TRUE(asker->got.empty()) << c.eventId;  // the outcome comes on a later frame
        Frames(2);
        ASSERT_EQ(asker->got.size(), 1u) << c.eventId;
        EXPECT_EQ(asker->got[0].first, Result::Finished);
        // The wrapper is told the placement even when the id has no token of its own, as with 43
        // or -1.
        EXPECT_EQ(gm->adAdaptor->lastRewardedPlacement, c.eventId);
    }
}
