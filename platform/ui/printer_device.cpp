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
#include <sys/wait.h>
#include <unistd.h>

#include "platform/sys/host_files.h"
#include "platform/sys/process.h"

namespace {

std::map<std::FILE*, pid_t>& Jobs() {
    static std::map<std::FILE*, pid_t> jobs;
    return jobs;
}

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
    int pid = 0;
    int rc = hostproc::StartWithInput({"lp", "-s"}, fds[0], pid);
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

bool SpawnDetached(const std::vector<std::string>& args, const std::string& folder) {
    int rc = hostproc::StartProgram(args, folder);
    errno = rc;
    return rc == 0;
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

namespace {

// The program a command line starts, as far as it can be told without the shell: its first
// word, unless that word is shell syntax of its own (an assignment, quotes, a group, a
// redirection), whose program only the shell knows; "" then.
std::string ProgramOfCommand(const std::string& command) {
    const size_t start = command.find_first_not_of(" \t");
    if (start == std::string::npos)
        return {};
    const size_t end = command.find_first_of(" \t", start);
    std::string word = command.substr(start, end == std::string::npos ? end : end - start);
    if (word.find_first_of("=\'\"`$(){};&|<>*?[~\\#!") != std::string::npos)
        return {};
    return word;
}

} // namespace

bool StartShellCommand(const std::string& command, const std::string& folder) {
    // A program that does not exist does not start, as the window system's start of a
    // program fails for it; the shell would start and say so only on its own output.
    const std::string program = ProgramOfCommand(command);
    if (!program.empty() &&
        hostproc::RunQuietly({"/bin/sh", "-c", "command -v -- \"$1\"", "sh", program}) != 0) {
        errno = ENOENT;
        return false;
    }
    // Running the command line is the job here: it goes to the shell as it stands.
    return SpawnDetached({"/bin/sh", "-c", command}, folder);
}
