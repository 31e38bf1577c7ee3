/*
 * Runs the built game binary's demo as a child process and judges it from outside, by its exit
 * status and the last line it prints.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

struct RunResult {
    std::string out;
    // Stays -1 when the pipe can't be opened, so the tests' check for 0 fails.
    int status = -1;
};

RunResult RunRoadscoop(const std::string& args) {
    RunResult r;
    std::string cmd = std::string("\"") + ROADSCOOP_BINARY + "\" " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // This is the raw wait status, not the exit code; it is 0 only after a normal exit with code
    // 0.
    r.status = pclose(p);
    return r;
}

std::string LastLine(const std::string& text) {
    size_t end = text.find_last_not_of("\r\n");
    if (end == std::string::npos) return {};
    // Searching back from the last character that isn't a line break skips trailing newlines:
    // "a\nb\n" has end 2 and start 1, giving "b".
    size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// "counted N/50" -> N, or -1.
int Counted(const std::string& line) {
    int n = -1, of = -1;
    // A total other than 50 gives -1, which fails the lower bound of 45.
    if (std::sscanf(line.c_str(), "counted %d/%d", &n, &of) != 2 || of != 50) return -1;
    return n;
}

TEST(Demo, PusherDeliversNearlyEveryBallIntoThePit) {
    RunResult r = RunRoadscoop("demo --headless --frames 1500");
    EXPECT_EQ(r.status, 0);
    std::string last = LastLine(r.out);
    int n = Counted(last);
    EXPECT_GE(n, 45) << "last line: '" << last << "'";
    EXPECT_LE(n, 50);
}

TEST(Demo, QuittingEarlyStillPrintsTheCount) {
    // Two seconds in, the pusher is far from the pit: nothing counted yet, but the line is there.
    RunResult r = RunRoadscoop("demo --headless --frames 120");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(LastLine(r.out), "counted 0/50");
}

}  // namespace
