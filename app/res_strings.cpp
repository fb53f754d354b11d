/*
 * Reads texts from the string table and wraps the host's directory calls for the dialogs. The
 * loaded texts live in a small ring of static buffers that all callers share, so a returned
 * pointer is good only until the ring comes round again. The display name routines copy into the
 * caller's buffer instead.
 */
#include "app/res_strings.h"

#include "platform/sys/host_files.h"
#include "platform/sys/resources.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

char gBuffers[4][256];
unsigned gIndex = 0;

void CopyString(uint16_t id, char* buf, size_t size) {
    if (!buf || size == 0)
        return;
    LoadString(id, buf, int(std::min<size_t>(size, 0x7FFFFFFF)));
}

} // namespace

std::string FormatResString(uint16_t id, const std::string& a, const std::string& b) {
    char text[1024];
    // The table text itself is the format, so an entry used here may hold at most two %s codes and
    // no other conversions. The result is cut at 1023 characters.
    std::snprintf(text, sizeof text, LoadResString(id), a.c_str(), b.c_str());
    return text;
}

const char* LoadResString(uint16_t id) {
    // The index moves before the load, so the buffers are used in the order 1, 2, 3, 0.
    gIndex = (gIndex + 1) % 4;
    LoadString(id, gBuffers[gIndex], sizeof gBuffers[gIndex]);
    return gBuffers[gIndex];
}

void GetEmulationDisplayName(char* buf, size_t size, int n) {
    CopyString(uint16_t(50 + n), buf, size);
}

void GetProtocolDisplayName(char* buf, size_t size, int n) {
    CopyString(uint16_t(225 + n), buf, size);
}

char* DeviceDisplayName(char* dest, size_t size, const char* name) {
    const char* shown = name ? name : "";
    if (hostfs::EqualsIgnoringCase(shown, "-Current-"))
        shown = LoadResString(3056);
    else if (hostfs::EqualsIgnoringCase(shown, "-Default-"))
        shown = LoadResString(3057);
    if (dest && size)
        std::snprintf(dest, size, "%s", shown);
    return dest;
}

std::string GetCurrentDir() {
    return hostfs::CurrentDirectory();
}

char* GetCurrentDir(char* buf, size_t size) {
    if (!buf || size == 0)
        return nullptr;
    std::string dir = GetCurrentDir();
    if (dir.size() + 1 > size) {
        buf[0] = '\0';
        return nullptr;
    }
    std::memcpy(buf, dir.c_str(), dir.size() + 1);
    return buf;
}

int ChangeCurrentDir(const std::string& path) {
    // A failed change leaves the current directory where it was.
    return !path.empty() && hostfs::ChangeDirectory(path) ? 1 : 0;
}

int EnsureDirectory(const std::string& path) {
    if (path.empty())
        return 0;
    // Starting at 1 keeps a leading '/' from being taken as an empty level, and the second slash
    // of a pair is skipped: "/a//b" makes "/a" here and the full path below.
    for (size_t i = 1; i < path.size(); ++i) {
        if (path[i] != '/' || path[i - 1] == '/')
            continue;
        std::string level = path.substr(0, i);
        if (!hostfs::DirectoryExists(level) && !hostfs::MakeDirectory(level))
            return 0;
    }
    // With a trailing slash the loop has already made the last level: "a/b/" gives "a" and then
    // "a/b".
    if (path.back() == '/')
        return 1;
    return hostfs::MakeDirectory(path) ? 1 : 0;
}
