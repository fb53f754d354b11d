#include "platform/sys/data_folder.h"

#include <filesystem>

#include "platform/sys/host_files.h"

namespace hostfs {

std::string DataFolderFor(const std::string& programPath) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(programPath).parent_path();
    const fs::path installed = folder.parent_path() / "share" / "zevlinpro";
    std::error_code error;
    if (folder.filename() == "bin" && fs::is_directory(installed, error))
        return installed.string();
    return folder.string();
}

std::string DataFolder() {
    return DataFolderFor(ProgramPath());
}

} // namespace hostfs
