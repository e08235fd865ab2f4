// Runs the game binary as a child process, as a player's device or an outside tool would.
#pragma once
#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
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
    bool permissionsHold = false;  // root gives up overriding file permissions (as a player's device would)
};

// In the child, before exec: root keeps its uid (so it still reaches a folder only its owner may
// enter, as a fresh mkdtemp folder is) but loses the capabilities that let it ignore permissions,
// also across exec. Where it may not drop them, it becomes nobody instead. Async-signal-safe.
inline bool GiveUpPermissionOverride() {
    constexpr int caps[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
    bool dropped = true;
    for (int c : caps) dropped = dropped && prctl(PR_CAPBSET_DROP, c, 0, 0, 0) == 0;
    if (dropped) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
        dropped = syscall(SYS_capget, &header, data) == 0;
        for (int c : caps)
            for (__u32* set : {&data[CAP_TO_INDEX(c)].effective, &data[CAP_TO_INDEX(c)].permitted,
                               &data[CAP_TO_INDEX(c)].inheritable})
                *set &= ~CAP_TO_MASK(c);
        dropped = dropped && syscall(SYS_capset, &header, data) == 0;
    }
    if (dropped) return true;
    return setgroups(0, nullptr) == 0 && setgid(65534) == 0 && setuid(65534) == 0;
}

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
    const bool dropRoot = limits.permissionsHold && geteuid() == 0;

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
    if (dropRoot && !GiveUpPermissionOverride()) _exit(126);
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
