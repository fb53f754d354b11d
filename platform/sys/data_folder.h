// The folder the program's data files (fonts, icon library, notices) are found in, from
// where the running program lies: share/zevlinpro beside an installed bin folder, else the
// program's own folder (the build tree).
#pragma once
#include <string>

namespace hostfs {

// For a program at programPath; no trailing slash.
std::string DataFolderFor(const std::string& programPath);
// For the running program.
std::string DataFolder();

} // namespace hostfs
