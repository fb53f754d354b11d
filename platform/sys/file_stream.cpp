#include "platform/sys/file_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace hostfs {

std::FILE* OpenStream(const std::string& path, const char* mode) {
    std::string_view m = mode ? mode : "";
    if (m.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    // glibc's "e" opens with O_CLOEXEC, with no window in which a fork could inherit it.
    std::string withCloexec(m);
    if (m.find('e') == std::string_view::npos)
        withCloexec += 'e';
    return std::fopen(path.c_str(), withCloexec.c_str());
}

std::FILE* OpenPrivateStream(const std::string& path, const char* mode) {
    std::string_view m = mode ? mode : "";
    if (m.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    const bool plus = m.find('+') != std::string_view::npos;
    int flags = O_CLOEXEC;
    // "x": only a new file, never through anything planted under the name.
    if (m.find('x') != std::string_view::npos)
        flags |= O_EXCL | O_NOFOLLOW;
    switch (m[0]) {
    case 'r':
        flags |= plus ? O_RDWR : O_RDONLY;
        break;
    case 'w':
        flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        break;
    case 'a':
        flags |= (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        break;
    default:
        errno = EINVAL;
        return nullptr;
    }
    const int fd = open(path.c_str(), flags, 0600);
    if (fd < 0)
        return nullptr;
    std::string fdMode;
    for (char c : m)
        if (c != 'e' && c != 'x')
            fdMode += c;
    std::FILE* f = fdopen(fd, fdMode.c_str());
    if (!f) {
        const int saved = errno;
        close(fd);
        errno = saved;
    }
    return f;
}

bool SyncStream(std::FILE* stream) {
    if (!stream) {
        errno = EBADF;
        return false;
    }
    return std::fflush(stream) == 0 && fsync(fileno(stream)) == 0;
}

bool IsCloseOnExec(std::FILE* stream) {
    if (!stream)
        return false;
    int flags = fcntl(fileno(stream), F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

} // namespace hostfs
