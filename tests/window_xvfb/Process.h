#pragma once
// A child process for the window tests: started with extra environment, its output in files, waited
// for with a deadline and killed (with its exit awaited) when the owner goes.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace xvfbtest {

class Process {
  public:
    Process() = default;
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // Starts `argv` (argv[0] searched on PATH). `env` entries replace or add variables; an empty value
    // removes one. stdout and stderr go to the files named (empty: /dev/null). The child is killed if
    // the test process dies first. False with a reason.
    bool Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
               const std::string& stdoutPath, const std::string& stderrPath, std::string* why);
    bool Running();
    // The exit code once it ended within `seconds` (-1 for a signal), or nothing while it still runs.
    std::optional<int> WaitFor(double seconds);
    // SIGTERM, then SIGKILL if it has not gone within `graceSeconds`.
    void Stop(double graceSeconds = 3);
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
};

// The full path of an executable on PATH, or empty.
std::string FindOnPath(const std::string& name);
std::string ReadFile(const std::string& path);

}  // namespace xvfbtest
