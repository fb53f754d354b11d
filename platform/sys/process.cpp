#include "platform/sys/process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hostproc {
namespace {

// Started programs get the usual signal handling: an ignored SIGPIPE (the print pipes')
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

int Spawn(const std::vector<std::string>& args, const std::string& folder, int inputFd, short flags,
          pid_t& pid, bool quiet = false) {
    if (args.empty() || args[0].empty())
        return ENOENT;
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
    if (inputFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inputFd, 0);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    }
    TSpawnAttr attr(flags);
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr.attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

} // namespace

int StartProgram(const std::vector<std::string>& argv, const std::string& folder) {
    pid_t pid = 0;
    if (int rc = Spawn(argv, folder, -1, POSIX_SPAWN_SETSID, pid))
        return rc;
    // Programs started before and ended since are reaped now, so none stays a zombie for
    // long.
    static std::vector<pid_t> started;
    started.erase(std::remove_if(started.begin(), started.end(),
                                 [](pid_t p) { return waitpid(p, nullptr, WNOHANG) != 0; }),
                  started.end());
    started.push_back(pid);
    return 0;
}

int StartWithInput(const std::vector<std::string>& argv, int fd, int& pid) {
    pid_t p = 0;
    int rc = Spawn(argv, {}, fd, 0, p);
    pid = rc == 0 ? int(p) : 0;
    return rc;
}

int RunQuietly(const std::vector<std::string>& argv) {
    pid_t pid = 0;
    if (Spawn(argv, {}, -1, 0, pid, true))
        return -1;
    int status = 0;
    pid_t r;
    while ((r = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
    }
    return r == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace hostproc
