// Cost of one analytics report in the events log (build the line, one append) against the bare
// append of a line of the same size, and of a language table load at start.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "localisation/Language.h"
#include "services/EventLog.h"

namespace {

struct TempFile {
    std::string dir;
    TempFile() {
        char pattern[] = "/tmp/roadscoop-events-XXXXXX";
        if (!mkdtemp(pattern)) std::abort();
        dir = pattern;
    }
    ~TempFile() { std::filesystem::remove_all(dir); }
};

void BM_EventLogReport(benchmark::State& state) {
    TempFile tmp;
    auto log = std::make_shared<EventLog>(tmp.dir + "/events.jsonl", [] { return 1766606400.0; });
    auto analytics = MakeLogAnalytics(log);
    for (auto _ : state)
        analytics->LevelFailed(12, Params::New()
                                       .Set("level_type", "normal_level")
                                       .Set("phase_number", 2)
                                       .Set("collected_balls", 17)
                                       .Set("phase_ball_amount", 20.0));
}
BENCHMARK(BM_EventLogReport);

// The floor: the same bytes appended with one write each.
void BM_BareAppend(benchmark::State& state) {
    TempFile tmp;
    int fd = ::open((tmp.dir + "/events.jsonl").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const std::string line =
        R"({"call":"LevelFailed","client":"analytics","level":12,"params":{"collected_balls":17,)"
        R"("level_type":"normal_level","phase_ball_amount":20.0,"phase_number":2},"time":1766606400.0})"
        "\n";
    for (auto _ : state) benchmark::DoNotOptimize(::write(fd, line.data(), line.size()));
    ::close(fd);
}
BENCHMARK(BM_BareAppend);

void BM_LanguageLoad(benchmark::State& state) {
    for (auto _ : state) {
        Language lang;
        lang.Load("Japanese");
        benchmark::DoNotOptimize(lang.strings.size());
    }
}
BENCHMARK(BM_LanguageLoad);

}  // namespace
