// Save codec cost on a save-sized tree (about two hundred values), against copying the encoded bytes
// as the floor.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/serial/nrbf/Nrbf.h"

namespace {

// Builds the same tree on each call, so the three benchmarks work on equal data: scalars, a null,
// bool arrays, and nested maps.
nrbf::MapPtr SaveSizedTree() {
    auto root = nrbf::MakeMap();
    for (int i = 0; i < 14; ++i) root->Set("value" + std::to_string(i), int32_t(i * 37));
    root->Set("installDate", int64_t(1700000000));
    root->Set("version", "1.4.2");
    root->Set("lang", nrbf::Null{});
    for (size_t n : {54, 10, 10, 36})
        root->Set("marks" + std::to_string(n), std::make_shared<std::vector<bool>>(n));
    for (const char* name : {"tip", "crm", "unlocked"}) {
        auto m = nrbf::MakeMap();
        // Alternating flags: true for even i, false for odd.
        for (int i = 0; i < 12; ++i) m->Set(std::string(name) + std::to_string(i), i % 2 == 0);
        m->Set("counts", std::make_shared<std::vector<int32_t>>(5, 1));
        root->Set(name, m);
    }
    auto mission = nrbf::MakeMap();
    // This map mixes key types: enum values 0 to 2 here, then a string key.
    for (int32_t k = 0; k < 3; ++k) mission->Set(nrbf::EnumValue{k, nrbf::DefaultEnumType()}, k);
    mission->Set("Date", 17);
    root->Set("mission", mission);
    return root;
}

void BM_NrbfCopyFloor(benchmark::State& state) {
    // Encoded once before the loop, so only allocating, copying and freeing the buffer is timed.
    auto bytes = nrbf::Write(*SaveSizedTree());
    for (auto _ : state) {
        std::vector<uint8_t> copy(bytes);
        benchmark::DoNotOptimize(copy.data());
    }
    // Bytes handled over all iterations, giving a throughput that can be compared across the three
    // benchmarks.
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_NrbfCopyFloor);

void BM_NrbfWrite(benchmark::State& state) {
    auto tree = SaveSizedTree();
    // Carries the encoded length out of the loop, where each buffer is freed at the end of its
    // iteration.
    size_t size = 0;
    for (auto _ : state) {
        auto bytes = nrbf::Write(*tree);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * size));
}
BENCHMARK(BM_NrbfWrite);

void BM_NrbfRead(benchmark::State& state) {
    auto bytes = nrbf::Write(*SaveSizedTree());
    for (auto _ : state) {
        auto r = nrbf::Read(bytes);
        // SkipWithError does not leave the loop body; the line after it still runs, with a null
        // pointer, and the loop then stops.
        if (!r.root) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.root.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations() * bytes.size()));
}
BENCHMARK(BM_NrbfRead);

}  // namespace
