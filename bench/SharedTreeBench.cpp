// Trees whose maps are shared from many places, as a hostile save can make them: comparing and
// writing as JSON visit each shared map once, so the cost grows with the links, not with the 2^links
// paths. And the cost of drawing the game's picture atlas (drawn in a child process).
#include <benchmark/benchmark.h>

#include "engine/serial/nrbf/Json.h"
#include "engine/serial/nrbf/Nrbf.h"
#include "engine/ui/Sprite.h"

namespace {

nrbf::MapPtr Chain(int links) {
    auto next = nrbf::MakeMap();
    next->Set(std::string("end"), 1);
    for (int i = 0; i < links; ++i) {
        auto table = nrbf::MakeMap();
        table->Set(std::string("a"), next);
        table->Set(std::string("b"), next);
        next = table;
    }
    return next;
}

void BM_SharedChainCompare(benchmark::State& state) {
    auto one = Chain(int(state.range(0))), two = Chain(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(nrbf::DeepEqual(*one, *two));
}
BENCHMARK(BM_SharedChainCompare)->Arg(16)->Arg(34)->Arg(64);

void BM_SharedChainToJson(benchmark::State& state) {
    auto chain = Chain(int(state.range(0)));
    size_t size = 0;
    for (auto _ : state) {
        std::string json = nrbf::ToJson(*chain, -1);
        size = json.size();
        benchmark::DoNotOptimize(json.data());
    }
    state.counters["json_bytes"] = double(size);
}
BENCHMARK(BM_SharedChainToJson)->Arg(16)->Arg(34)->Arg(64);

void BM_GameAtlasLoad(benchmark::State& state) {
    for (auto _ : state) {
        auto atlas = engine::SpriteAtlas::LoadFolder("ui");
        benchmark::DoNotOptimize(atlas.get());
    }
}
BENCHMARK(BM_GameAtlasLoad)->Unit(benchmark::kMillisecond);

}  // namespace
