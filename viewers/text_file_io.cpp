/*
 * Turns bytes into lines and back, and wraps whole-file reads and writes so that they return an
 * error number. The editor's pair, SplitTextLines and JoinTextLines, keeps long lines whole, while
 * SplitViewerLines cuts them into pieces for the viewer's list.
 */
#include "viewers/text_file_io.h"

#include <cerrno>

#include "platform/sys/host_files.h"

std::vector<std::string> SplitTextLines(std::string_view text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // A final LF leaves start at the end of the text, so no empty line follows: "a\r\nb\n" gives
    // "a" and "b".
    while (start < text.size()) {
        size_t lf = text.find('\n', start);
        if (lf == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        size_t end = lf;
        // One CR at most is dropped, so "a\r\r\n" keeps a CR. The test against start keeps an
        // empty line from looking at the byte before it.
        if (end > start && text[end - 1] == '\r')
            --end;
        lines.emplace_back(text.substr(start, end - start));
        start = lf + 1;
    }
    return lines;
}

std::string JoinTextLines(const std::vector<std::string>& lines) {
    // A single empty line gives an empty file, not a lone LF; two empty lines give two LFs.
    if (lines.empty() || (lines.size() == 1 && lines[0].empty()))
        return {};
    size_t size = 0;
    for (const std::string& l : lines)
        size += l.size() + 1;
    std::string out;
    out.reserve(size);
    for (const std::string& l : lines) {
        out += l;
        out += '\n';
    }
    return out;
}

int ReadTextFile(const std::string& path, std::vector<std::string>& lines) {
    std::string data;
    // Cleared first so that an older error is not reported; a failure that sets no errno becomes
    // EIO.
    errno = 0;
    if (!hostfs::ReadWholeFile(path, data))
        return errno ? errno : EIO;
    lines = SplitTextLines(data);
    return 0;
}

int WriteTextFile(const std::string& path, std::string_view text) {
    errno = 0;
    if (hostfs::WriteFileAtomically(path, text))
        return 0;
    return errno ? errno : EIO;
}

std::vector<std::string> SplitViewerLines(std::string_view text) {
    constexpr size_t kMax = 1024;
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        // One read: up to and including a LF, at most 1024 characters.
        size_t lf = text.find('\n', pos);
        size_t end = lf == std::string_view::npos ? text.size() : lf + 1;
        // The LF counts towards the limit. A line of exactly 1024 characters is cut before its LF,
        // and the LF left over becomes an empty line of its own.
        if (end - pos > kMax)
            end = pos + kMax;
        std::string line(text.substr(pos, end - pos));
        pos = end;
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        lines.push_back(std::move(line));
    }
    // Added for an empty text too, so the result has at least one line.
    lines.emplace_back();
    return lines;
}

std::string BackupName(const std::string& path) {
    return hostfs::ForceExtension(path, "bak");
}
