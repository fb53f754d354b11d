#include "fax/fax_receive_log.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/sys/host_files.h"

namespace fax {

bool TFaxReceiveLog::AddFile(const std::string& path) {
    TFaxFile file;
    if (!file.Open(path))
        return false;
    TSuperFaxInfo info{file.Header(), path};
    auto at = std::upper_bound(entries_.begin(), entries_.end(), info, ReceivedBefore);
    entries_.insert(at, std::move(info));
    return true;
}

void TFaxReceiveLog::ScanFolder(const std::string& folder) {
    entries_.clear();
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = item.path().filename().string();
        std::error_code typeError;
        if (item.is_regular_file(typeError) && hostfs::MatchesWildcard(name, "FAX*", true))
            names.push_back(name);
    }
    // Files of the same moment keep the order of their names.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        AddFile(hostfs::JoinPath(folder, name));
}

void TFaxReceiveLog::Remove(size_t index) {
    if (index < entries_.size())
        entries_.erase(entries_.begin() + long(index));
}

std::string FaxLogLine(const TSuperFaxInfo& entry) {
    std::string id = entry.header.remoteId;
    id.erase(0, std::min(id.find_first_not_of(' '), id.size()));
    return FormatDate("mm/dd/yy", entry.header.date) + "\t" +
           FormatTime("hh:mm:ss", entry.header.time) + "\t" +
           std::to_string(entry.header.pageCount) + "\t" + id;
}

} // namespace fax
