/*
 * Checks a web address, finds the launcher program and runs it with the address as its single
 * argument. OpenURL goes through IsOpenableUrl, then Resolve, then a double fork, and a failure at
 * a step it checks gives one warning and false. The strings are all built before the first fork,
 * because a child of a threaded process should make only simple system calls until exec.
 */
#include "platform/url.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/log.h"

namespace eng {

namespace {

constexpr size_t kMaxUrlLength = 4096;

// `prefix` must be lower case already, since only `s` is lowered.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The launcher's full path, found before forking (PATH search is not safe after fork).
std::string Resolve(const std::string& program) {
    if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
    const char* path = std::getenv("PATH");
    std::string_view dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        // An empty PATH entry means the current directory by convention; it is passed over here.
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + program;
        struct stat st {};
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

}  // namespace

bool IsOpenableUrl(std::string_view url) {
    if (url.empty() || url.size() > kMaxUrlLength) return false;
    size_t hostStart = 0;
    if (StartsWithNoCase(url, "https://"))
        hostStart = 8;
    else if (StartsWithNoCase(url, "http://"))
        hostStart = 7;
    else
        return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    const size_t hostEnd = url.find_first_of("/?#", hostStart);
    const std::string_view host =
        url.substr(hostStart, hostEnd == std::string_view::npos ? url.npos : hostEnd - hostStart);
    // A host made of nothing but '@' and ':' counts as missing.
    return !host.empty() && host.find_first_not_of("@:") != std::string_view::npos;
}

bool OpenURL(std::string_view url, const std::string& launcher) {
    if (!IsOpenableUrl(url)) {
        Log::Warningf("Platform : refused to open \"{}\": only http and https addresses are opened", url);
        return false;
    }
    const std::string program = Resolve(launcher);
    if (program.empty()) {
        Log::Warningf("Platform : cannot open \"{}\": {} not found", url, launcher);
        return false;
    }
    // A string_view need not end in a null byte, which execv needs.
    const std::string address(url);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(address.c_str()), nullptr};

    // Fork twice so the launcher is nobody's child here: no zombie, no wait for the browser.
    const pid_t child = fork();
    if (child < 0) {
        Log::Warningf("Platform : cannot open \"{}\": fork failed", url);
        return false;
    }
    if (child == 0) {
        // A session of its own takes the launcher off this process's terminal.
        setsid();
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            const int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                dup2(devnull, STDIN_FILENO);
                dup2(devnull, STDOUT_FILENO);
            }
            execv(program.c_str(), argv);
            // _exit skips the exit handlers and the unflushed stdio buffers copied from the
            // parent.
            _exit(127);
        }
        _exit(grandchild < 0 ? 1 : 0);
    }
    int status = 0;
    // The first child exits at once, so this wait is short; a signal that interrupts it just
    // restarts it.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    // A nonzero status means that the second fork failed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Log::Warningf("Platform : cannot open \"{}\": the launcher could not be started", url);
        return false;
    }
    return true;
}

}  // namespace eng
