/*
 * Lists a folder's matches in one go and keeps such lists under numbers, so that a search can go
 * on later from its number alone. FindFiles builds the sorted list, Add stores it, and Find gives
 * it back until newer searches push it out.
 */
#include "script/runtime/file_search.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/sys/host_files.h"

namespace fs = std::filesystem;

namespace {

// "*.*" and "NAME.*" also take names without an extension, as DOS matches them.
bool DosMatch(const std::string& name, const std::string& mask) {
    if (hostfs::MatchesWildcard(name, mask, true))
        return true;
    // For "*.*" the name "README" is tried again against "*", and for "NAME.*" against "NAME".
    return mask.size() >= 2 && mask.compare(mask.size() - 2, 2, ".*") == 0 &&
           name.find('.') == std::string::npos &&
           hostfs::MatchesWildcard(name, mask.substr(0, mask.size() - 2), true);
}

void PackTime(fs::file_time_type when, TFoundFile& f) {
    const std::time_t t = std::chrono::system_clock::to_time_t(
        std::chrono::time_point_cast<std::chrono::system_clock::duration>(
            std::chrono::file_clock::to_sys(when)));
    const std::tm* tm = std::localtime(&t);
    // DOS dates start in 1980; an earlier time leaves both fields 0.
    if (!tm || tm->tm_year < 80)
        return;
    // Seconds are stored halved: 13:45:30 packs as 13, 45 and 15. The date packs 5 March 2024 as
    // 44, 3 and 5.
    f.time = uint16_t(tm->tm_hour << 11 | tm->tm_min << 5 | tm->tm_sec / 2);
    f.date = uint16_t((tm->tm_year - 80) << 9 | (tm->tm_mon + 1) << 5 | tm->tm_mday);
}

} // namespace

std::vector<TFoundFile> FindFiles(const std::string& hostPattern, uint8_t attributes) {
    std::vector<TFoundFile> out;
    const std::string folder = hostfs::DirectoryPart(hostPattern);
    const std::string mask = hostfs::FileNamePart(hostPattern);
    if (mask.empty())
        return out;
    std::error_code ec;
    // An error in opening or advancing the iterator ends the listing, and the matches found so far
    // are still returned.
    for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        TFoundFile f;
        f.name = it->path().filename().string();
        if (f.name.size() > 12 || !DosMatch(f.name, mask))
            continue;
        // Errors on a single entry go into their own code, so a file that cannot be examined does
        // not stop the loop; its size or time just stays 0.
        std::error_code e2;
        const bool dir = it->is_directory(e2);
        if (dir && !(attributes & kAttrDirectory))
            continue;
        if (f.name[0] == '.' && !(attributes & kAttrHidden))
            continue;
        f.attribute = dir ? kAttrDirectory : kAttrArchive;
        if (f.name[0] == '.')
            f.attribute |= kAttrHidden;
        const fs::perms p = it->status(e2).permissions();
        if (!e2 && (p & fs::perms::owner_write) == fs::perms::none)
            f.attribute |= kAttrReadOnly;
        if (!dir) {
            const uintmax_t size = it->file_size(e2);
            f.size = e2 ? 0 : int32_t(std::min<uintmax_t>(size, INT32_MAX));
        }
        const fs::file_time_type when = it->last_write_time(e2);
        if (!e2)
            PackTime(when, f);
        out.push_back(std::move(f));
    }
    // Directory iteration has no set order. The comparison is by byte, so capitals sort before
    // small letters.
    std::sort(out.begin(), out.end(),
              [](const TFoundFile& a, const TFoundFile& b) { return a.name < b.name; });
    return out;
}

uint32_t TFileSearches::Add(std::vector<TFoundFile> found) {
    // The 17th search drops the oldest one, whose number then finds nothing.
    if (searches_.size() >= kKept)
        searches_.pop_front();
    const uint32_t id = next_++;
    // After the counter wraps, 0 is skipped because it must never name a search.
    if (next_ == 0)
        next_ = 1;
    searches_.emplace_back(id, std::move(found));
    return id;
}

// The pointer stays valid until Add drops that search; adding others does not move it.
const std::vector<TFoundFile>* TFileSearches::Find(uint32_t id) const {
    for (const auto& s : searches_)
        if (s.first == id)
            return &s.second;
    return nullptr;
}
