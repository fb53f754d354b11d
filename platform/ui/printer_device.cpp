#include "platform/ui/printer_device.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sys/host_files.h"

extern char** environ;

namespace {

std::map<std::FILE*, pid_t>& Jobs() {
    static std::map<std::FILE*, pid_t> jobs;
    return jobs;
}

// Started programs get the usual signal handling: SIGPIPE ignored for our print pipes
// would otherwise be inherited through exec by the program and everything it starts.
struct TSpawnAttr {
    posix_spawnattr_t attr;
    explicit TSpawnAttr(short flags) {
        posix_spawnattr_init(&attr);
        sigset_t none, defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &defaults);
        posix_spawnattr_setflags(&attr,
                                 short(flags | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF));
    }
    ~TSpawnAttr() { posix_spawnattr_destroy(&attr); }
    TSpawnAttr(const TSpawnAttr&) = delete;
    TSpawnAttr& operator=(const TSpawnAttr&) = delete;
};

} // namespace

bool IsPrinterDevice(std::string_view name) {
    for (const char* d : {"prn", "lpt1", "lpt2", "lpt3"})
        if (hostfs::EqualsIgnoringCase(name, d))
            return true;
    return false;
}

std::FILE* OpenPrinterDevice() {
    // A print command that ends early must give a write error, not end the program.
    static std::once_flag once;
    std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    char arg0[] = "lp", arg1[] = "-s";
    char* argv[] = {arg0, arg1, nullptr};
    pid_t pid = 0;
    TSpawnAttr attr(0);
    int rc = posix_spawnp(&pid, "lp", &actions, &attr.attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        errno = rc;
        return nullptr;
    }
    std::FILE* f = fdopen(fds[1], "wb");
    if (!f) {
        int e = errno;
        close(fds[1]);
        waitpid(pid, nullptr, 0);
        errno = e;
        return nullptr;
    }
    Jobs()[f] = pid;
    return f;
}

bool PrintCommandAvailable() {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos)
            end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        if (access(hostfs::JoinPath(dir, "lp").c_str(), X_OK) == 0)
            return true;
        start = end + 1;
    }
    return false;
}

const char* PrintCommandMissingText() {
    return "The print command lp was not found: install the package cups-client, or print "
           "to a PDF file.";
}

bool ClosePrinterDevice(std::FILE* f) {
    if (!f)
        return false;
    auto it = Jobs().find(f);
    pid_t pid = it == Jobs().end() ? -1 : it->second;
    if (it != Jobs().end())
        Jobs().erase(it);
    bool ok = !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    if (pid > 0) {
        int status = 0;
        pid_t r;
        while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        // Without lp's exit status the job cannot be known to be printed.
        ok = ok && r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    return ok;
}

namespace {

// Starts argv in its own session, in folder when one is given; reaps the ones that ended.
bool SpawnDetached(std::vector<std::string> args, const std::string& folder) {
    TSpawnAttr attr(POSIX_SPAWN_SETSID);
    std::vector<std::vector<char>> storage;
    std::vector<char*> argv;
    for (const std::string& a : args) {
        storage.emplace_back(a.begin(), a.end());
        storage.back().push_back(0);
    }
    for (auto& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr.attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        return false;
    }
    // Programs started before and ended since are reaped now, so none stays a zombie for
    // long; the print jobs are waited for by their own close.
    static std::vector<pid_t> started;
    started.erase(std::remove_if(started.begin(), started.end(),
                                 [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; }),
                  started.end());
    started.push_back(pid);
    return true;
}

} // namespace

bool StartDetachedProgram(const char* program) {
    std::string name = program ? program : "";
    if (name.empty()) {
        errno = ENOENT;
        return false;
    }
    return SpawnDetached({name}, "");
}

bool StartShellCommand(const std::string& command, const std::string& folder) {
    // Running the command line is the job here: it goes to the shell as it stands.
    return SpawnDetached({"/bin/sh", "-c", command}, folder);
}
