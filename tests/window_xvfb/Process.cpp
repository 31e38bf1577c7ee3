/*
 * Runs a child program for a test, with its own environment and output files, and makes sure it
 * ends. Start resolves the program, forks and execs; after that, waiting, polling and stopping all
 * go through WaitFor, the one place that reaps the child and stores its exit code. Once that code
 * is stored, later calls answer from it and leave the pid alone. Two helpers search PATH and read
 * a whole file into a string.
 */
#include "window_xvfb/Process.h"

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace xvfbtest {

Process::~Process() {
    Stop(1);
}

bool Process::Start(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                    const std::string& stdoutPath, const std::string& stderrPath, std::string* why) {
    std::map<std::string, std::string> vars;
    for (char** e = environ; *e; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq) vars[std::string(*e, size_t(eq - *e))] = eq + 1;
    }
    // An empty value removes an inherited variable instead of setting it to nothing.
    for (const auto& [k, v] : env) {
        if (v.empty())
            vars.erase(k);
        else
            vars[k] = v;
    }
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);
    // These arrays point into envStrings and argCopy, so both must be complete before their
    // pointers are taken and stay unchanged until execve.
    std::vector<char*> envp, args;
    for (auto& s : envStrings) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::vector<std::string> argCopy = argv;
    for (auto& s : argCopy) args.push_back(s.data());
    args.push_back(nullptr);

    std::string program = argv[0].find('/') == std::string::npos ? FindOnPath(argv[0]) : argv[0];
    if (program.empty()) {
        if (why) *why = argv[0] + " is not on PATH";
        return false;
    }
    const std::string outPath = stdoutPath.empty() ? "/dev/null" : stdoutPath;
    const std::string errPath = stderrPath.empty() ? "/dev/null" : stderrPath;
    const pid_t parent = getpid();
    pid_ = fork();
    if (pid_ < 0) {
        if (why) *why = std::string("fork failed: ") + std::strerror(errno);
        return false;
    }
    if (pid_ == 0) {
        // The child goes with the test, even when the test is killed (a time-out) before it can stop it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl took effect, no death signal would come; a changed
        // parent pid reveals that.
        if (getppid() != parent) _exit(127);
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(127);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execve(program.c_str(), args.data(), envp.data());
        // Reached only when execve fails. Start has still returned true in the parent, so the
        // failure shows up later as exit code 127.
        _exit(127);
    }
    exitCode_.reset();
    return true;
}

bool Process::Running() {
    // A zero wait polls once, and reaps the child if it has ended.
    return pid_ > 0 && !WaitFor(0);
}

std::optional<int> Process::WaitFor(double seconds) {
    if (exitCode_) return exitCode_;
    if (pid_ <= 0) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            // A child ended by a signal has no exit status and is reported as -1, as is a failed
            // waitpid.
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return exitCode_;
        }
        if (r < 0) {
            exitCode_ = -1;
            return exitCode_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void Process::Stop(double graceSeconds) {
    // A reaped pid may be reused by the system, so no signal is sent once an exit code is stored.
    if (pid_ <= 0 || exitCode_) return;
    kill(pid_, SIGTERM);
    if (WaitFor(graceSeconds)) return;
    kill(pid_, SIGKILL);
    WaitFor(10);
}

std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/local/bin:/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        // Empty PATH entries are skipped, not taken as the current directory.
        if (dir.empty()) continue;
        std::string full = dir + "/" + name;
        if (access(full.c_str(), X_OK) == 0) return full;
    }
    return {};
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace xvfbtest
