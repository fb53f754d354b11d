#include "platform/sys/host_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace hostfs {

namespace {

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool StatIs(const std::string& path, mode_t type) {
    struct stat st {};
    return !path.empty() && stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

// Where the file-name part's extension dot is, or npos (a leading dot is no extension).
size_t ExtensionDot(std::string_view path) {
    size_t nameStart = path.rfind('/');
    nameStart = nameStart == std::string_view::npos ? 0 : nameStart + 1;
    size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || dot <= nameStart)
        return std::string_view::npos;
    return dot;
}

bool WriteAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += w;
        n -= size_t(w);
    }
    return true;
}

// The mode a new file gets from open(): 0666 less the process's umask.
mode_t NewFileMode() {
    mode_t mask = umask(022);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

std::string CurrentDirectory() {
    std::vector<char> buf(PATH_MAX);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return std::string();
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

bool ChangeDirectory(const std::string& path) {
    return !path.empty() && chdir(path.c_str()) == 0;
}

bool FileExists(const std::string& path) {
    return StatIs(path, S_IFREG);
}

bool DirectoryExists(const std::string& path) {
    return StatIs(path, S_IFDIR);
}

bool MakeDirectory(const std::string& path) {
    if (path.empty())
        return false;
    if (mkdir(path.c_str(), 0777) == 0)
        return true;
    return errno == EEXIST && DirectoryExists(path);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
    if (folder.empty())
        return std::string(name);
    while (!name.empty() && name.front() == '/')
        name.remove_prefix(1);
    return WithTrailingSlash(folder) + std::string(name);
}

std::string WithTrailingSlash(std::string_view folder) {
    if (folder.empty())
        return std::string();
    while (folder.size() > 1 && folder.back() == '/')
        folder.remove_suffix(1);
    std::string out(folder);
    if (out.back() != '/')
        out += '/';
    return out;
}

std::string DirectoryPart(std::string_view path) {
    size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string FileNamePart(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string ExtensionPart(std::string_view path) {
    size_t dot = ExtensionDot(path);
    return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot + 1));
}

std::string ForceExtension(std::string_view path, std::string_view extension) {
    if (!extension.empty() && extension.front() == '.')
        extension.remove_prefix(1);
    size_t dot = ExtensionDot(path);
    std::string out(dot == std::string_view::npos ? path : path.substr(0, dot));
    if (!extension.empty()) {
        out += '.';
        out += extension;
    }
    return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

bool MatchesWildcard(std::string_view name, std::string_view mask, bool ignoreCase) {
    auto same = [ignoreCase](char a, char b) {
        return ignoreCase ? LowerAscii(a) == LowerAscii(b) : a == b;
    };
    size_t n = 0, m = 0, starM = std::string_view::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == '?' || same(mask[m], name[n]))) {
            ++n;
            ++m;
        } else if (m < mask.size() && mask[m] == '*') {
            starM = m++;
            starN = n;
        } else if (starM != std::string_view::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

std::string FindIgnoringCase(const std::string& folder, const std::string& name) {
    if (name.empty())
        return std::string();
    struct stat st {};
    if (lstat(JoinPath(folder, name).c_str(), &st) == 0)
        return name;
    if (name.find('/') != std::string::npos)
        return std::string();
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return std::string();
    // The folder's order is arbitrary: take the smallest match so the choice is stable.
    std::string best;
    while (dirent* e = readdir(dir)) {
        std::string entry = e->d_name;
        if (EqualsIgnoringCase(entry, name) && (best.empty() || entry < best))
            best = entry;
    }
    closedir(dir);
    return best;
}

std::string ProgramPath() {
    std::vector<char> buf(PATH_MAX);
    for (;;) {
        ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0)
            return std::string();
        if (size_t(n) < buf.size())
            return std::string(buf.data(), size_t(n));
        buf.resize(buf.size() * 2);
    }
}

TFileStamp FileStamp(const std::string& path) {
    TFileStamp stamp;
    struct stat st {};
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.size = int64_t(st.st_size);
    stamp.modifiedNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + int64_t(st.st_mtim.tv_nsec);
    return stamp;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    out.clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            int saved = errno;
            close(fd);
            out.clear();
            errno = saved;
            return false;
        }
        if (n == 0)
            break;
        out.append(buf, size_t(n));
    }
    close(fd);
    return true;
}

bool WriteFileAtomically(const std::string& path, const void* data, size_t size) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    // Through a symbolic link the file it names is replaced, not the link.
    std::string target = path;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = realpath(path.c_str(), nullptr)) {
            target = real;
            free(real);
        }
    }
    bool existed = stat(target.c_str(), &st) == 0;
    mode_t mode = existed ? (st.st_mode & 07777) : NewFileMode();

    std::string temp = DirectoryPart(target) + "." + FileNamePart(target) + ".XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, static_cast<const char*>(data), size) &&
              fsync(fd) == 0;
    int saved = errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        saved = errno;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        saved = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        errno = saved;
        return false;
    }
    // Make the rename itself durable; a failure here no longer risks the content.
    std::string folder = DirectoryPart(target);
    int dirFd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

std::string CreateUniqueFile(const std::string& folder, std::string_view prefix) {
    std::string path = JoinPath(folder, std::string(prefix) + "XXXXXX");
    int fd = mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    close(fd);
    return path;
}

bool EnsurePrivateFolder(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0)
        return false;
    if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        errno = EACCES;
        return false;
    }
    return true;
}

std::FILE* OpenFile(const std::string& path, TOpenFor how) {
    int fd = how == TOpenFor::kRead ? open(path.c_str(), O_RDONLY | O_CLOEXEC)
             : how == TOpenFor::kUpdate
                 ? open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                 : open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return nullptr;
    if (how == TOpenFor::kUpdate) {
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            close(fd);
            errno = EINVAL;
            return nullptr;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    }
    const char* mode = how == TOpenFor::kRead ? "rb" : how == TOpenFor::kUpdate ? "r+b" : "wb";
    std::FILE* f = fdopen(fd, mode);
    if (!f) {
        int saved = errno;
        close(fd);
        errno = saved;
    }
    return f;
}

bool SetStreamTime(std::FILE* file, int64_t unixSeconds) {
    if (std::fflush(file) != 0)
        return false;
    struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(unixSeconds), 0}};
    return futimens(fileno(file), times) == 0;
}

bool TruncateStream(std::FILE* file, int64_t length) {
    if (std::fflush(file) != 0)
        return false;
    return ftruncate(fileno(file), off_t(length)) == 0;
}

int64_t FreeBytes(const std::string& folder) {
    struct statvfs vfs {};
    if (statvfs(folder.empty() ? "." : folder.c_str(), &vfs) != 0)
        return -1;
    return int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
}

} // namespace hostfs

namespace hostfs {

bool SameFile(const std::string& a, const std::string& b) {
    struct stat x {
    }, y{};
    return stat(a.c_str(), &x) == 0 && stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev &&
           x.st_ino == y.st_ino;
}

} // namespace hostfs
