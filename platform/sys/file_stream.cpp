#include "platform/sys/file_stream.h"

#include <cerrno>
#include <fcntl.h>
#include <string_view>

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

bool IsCloseOnExec(std::FILE* stream) {
    if (!stream)
        return false;
    int flags = fcntl(fileno(stream), F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

} // namespace hostfs
