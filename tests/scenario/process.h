// Runs the game binary as a child process, as a player's device or an outside tool would.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_folder.h"

extern char** environ;

struct ProcessResult {
    int status = -1;  // exit code, or -signal
    std::string out, err;
};

// How the child is started beyond its arguments.
struct SpawnLimits {
    long long fileSizeLimit = -1;  // bytes (RLIMIT_FSIZE), with SIGXFSZ ignored so writes fail with EFBIG
    bool asNobody = false;         // root drops to nobody, for whom permissions count
};

// Starts the binary with `args`, stdin from `inputFile` (or /dev/null), output into files in `dir`.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& dir, const std::string& inputFile = "",
                   const std::vector<std::string>& env = {}, const SpawnLimits& limits = {}) {
    std::vector<std::string> all{MENAGERIE_BIN};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    // `env` replaces variables of the same name.
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const auto& v : env) replaced = replaced || v.rfind(name, 0) == 0;
        if (!replaced) envStrings.push_back(entry);
    }
    envStrings.insert(envStrings.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string in = inputFile.empty() ? "/dev/null" : inputFile;
    const std::string out = dir + "/out.txt", err = dir + "/err.txt";
    const bool dropRoot = limits.asNobody && geteuid() == 0;

    const pid_t pid = fork();
    if (pid != 0) return pid;
    // Only async-signal-safe calls from here on.
    const int fds[3] = {open(in.c_str(), O_RDONLY), open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666),
                        open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666)};
    for (int i = 0; i < 3; ++i)
        if (fds[i] < 0 || dup2(fds[i], i) < 0) _exit(126);
    if (limits.fileSizeLimit >= 0) {
        signal(SIGXFSZ, SIG_IGN);
        rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = static_cast<rlim_t>(limits.fileSizeLimit);
        if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(126);
    }
    if (dropRoot && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)) _exit(126);
    execve(MENAGERIE_BIN, argv.data(), envp.data());
    _exit(127);
}

inline int Wait(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return -1;
}

inline ProcessResult RunGame(const std::vector<std::string>& args, const std::string& stdinText = "",
                             const std::vector<std::string>& env = {}, const SpawnLimits& limits = {}) {
    TempFolder io;
    std::string input;
    if (!stdinText.empty()) {
        input = io.File("in.txt");
        WriteFile(input, stdinText);
    }
    ProcessResult r;
    r.status = Wait(Spawn(args, io.path().string(), input, env, limits));
    r.out = ReadFile(io.File("out.txt"));
    r.err = ReadFile(io.File("err.txt"));
    return r;
}
