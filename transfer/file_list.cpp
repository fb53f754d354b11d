#include "transfer/file_list.h"

#include <cerrno>

#include "platform/sys/host_files.h"

std::vector<std::string> ParseFileList(std::string_view text) {
    std::vector<std::string> paths;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            paths.emplace_back(line);
    }
    return paths;
}

bool ReadFileList(const std::string& path, std::vector<std::string>& paths) {
    std::string text;
    if (!hostfs::ReadWholeFile(path, text))
        return false;
    paths = ParseFileList(text);
    return true;
}

bool WriteFileList(const std::string& path, const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& p : paths) {
        // A line end inside a name would read back as two names, or a shorter one.
        if (p.find('\n') != std::string::npos || (!p.empty() && p.back() == '\r')) {
            errno = EINVAL;
            return false;
        }
        text += p + '\n';
    }
    return hostfs::WriteFileAtomically(path, text);
}
