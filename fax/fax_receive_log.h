// The fax receive log's list: the received faxes of the receive folder, oldest first, read
// from their headers. A file is listed only when it opens as a received fax (header, index
// and pages inside the file, identifier terminated).
#pragma once
#include <string>
#include <vector>

#include "fax/fax_files.h"

namespace fax {

class TFaxReceiveLog {
public:
    // Inserts the file by date, then time (after those received at the same moment); false
    // when it is no usable received fax.
    bool AddFile(const std::string& path);
    // Empties the log, then adds every regular file of the folder whose name starts with
    // "FAX" (in any case, with or without a dot).
    void ScanFolder(const std::string& folder);
    const std::vector<TSuperFaxInfo>& Entries() const { return entries_; }
    void Remove(size_t index);

private:
    std::vector<TSuperFaxInfo> entries_;
};

// One list line: date "mm/dd/yy", TAB, time "hh:mm:ss", TAB, pages, TAB, the identifier
// without its leading blanks.
std::string FaxLogLine(const TSuperFaxInfo& entry);

} // namespace fax
