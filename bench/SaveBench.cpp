// Save-file cost: the periodic save against the bare write-flush-rename of the same bytes, and the
// start-up load.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/GameManager.h"
#include "core/Global.h"
#include "engine/platform/PrefStore.h"
#include "engine/platform/Storage.h"
#include "engine/serial/nrbf/Nrbf.h"
#include "persistence/Database.h"

namespace {

using Clock = std::chrono::steady_clock;

// A data directory holding the save of a player some way into the game.
struct Fixture {
    Fixture() {
        char pattern[] = "/tmp/roadscoop-bench-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        dir = pattern;
        prefs = std::make_unique<engine::PrefStore>(dir + "/prefs.json");
        game = NewGame();
        game->db->Load();
        game->level = 143;
        game->score = 48210;
        game->key = 2;
        for (int i : {0, 3, 5, 12, 19, 28, 30, 37, 40, 46, 50}) (*game->skins)[static_cast<size_t>(i)] = true;
        for (int i = 0; i < 6; ++i) (*game->challengeUnlocked)[static_cast<size_t>(i)] = true;
        for (int i = 0; i < 4; ++i) (*game->challengeCompleted)[static_cast<size_t>(i)] = true;
        game->tip->Set(std::string("Store"), true);
        game->crm->Set(std::string("ClaimX"), 5);
        game->crm->Set(std::string("UnlockHero"), true);
        game->mission->Set(Database::MissionKey(2), 740);
        game->unlocked->Set(std::string("Blade"), true);
        game->selectedLang = "English";
        game->db->Save();
    }
    ~Fixture() { std::filesystem::remove_all(dir); }

    std::unique_ptr<GameManager> NewGame() {
        auto g = std::make_unique<GameManager>();
        g->db = std::make_unique<Database>(g.get(), dir, prefs.get());
        return g;
    }

    std::string dir;
    std::unique_ptr<engine::PrefStore> prefs;
    std::unique_ptr<GameManager> game;
};

// The least a durable replace can cost, the same steps as the save's own atomic write: write a new
// file, flush it, rename it over the old one, flush the directory so the rename itself is kept.
void WriteFlushRename(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string tmp = path + ".floor";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
        ::fsync(fd) != 0)
        std::abort();
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) std::abort();
    const std::string dir = std::filesystem::path(path).parent_path().string();
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0 || ::fsync(dirFd) != 0) std::abort();
    ::close(dirFd);
}

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Reported time: Save (serialise + atomic write). "floor_ratio": Save time over the bare
// write-flush-rename-flush of the same bytes, the two interleaved in one loop so disk noise hits both.
void BM_Save(benchmark::State& state) {
    Fixture f;
    const std::string floorPath = f.dir + "/floor.save";
    const std::vector<uint8_t> bytes = *engine::ReadFile(f.game->db->Path());
    double saveTime = 0, floorTime = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        WriteFlushRename(floorPath, bytes);
        auto t1 = Clock::now();
        if (!f.game->db->Save()) std::abort();
        auto t2 = Clock::now();
        floorTime += Seconds(t1 - t0);
        saveTime += Seconds(t2 - t1);
        state.SetIterationTime(Seconds(t2 - t1));
    }
    state.counters["floor_us"] =
        benchmark::Counter(floorTime * 1e6 / static_cast<double>(state.iterations()));
    state.counters["floor_ratio"] = benchmark::Counter(saveTime / floorTime);
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(bytes.size()));
}
BENCHMARK(BM_Save)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Serialising the progress state alone, no file.
void BM_SaveSerialiseOnly(benchmark::State& state) {
    Fixture f;
    auto bytes = engine::ReadFile(f.game->db->Path());
    nrbf::MapPtr root = nrbf::Read(*bytes).root;
    for (auto _ : state) benchmark::DoNotOptimize(nrbf::Write(*root));
}
BENCHMARK(BM_SaveSerialiseOnly)->Unit(benchmark::kMicrosecond);

// A game start's Load: read and parse, fill the fields, keep the backup, rewrite the file.
void BM_Load(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        auto game = f.NewGame();
        game->db->Load();
        benchmark::DoNotOptimize(game->level);
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

// The reading half of Load: read the file and parse it.
void BM_LoadReadParseOnly(benchmark::State& state) {
    Fixture f;
    for (auto _ : state) {
        auto bytes = engine::ReadFile(f.game->db->Path());
        benchmark::DoNotOptimize(nrbf::Read(*bytes).root);
    }
}
BENCHMARK(BM_LoadReadParseOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
