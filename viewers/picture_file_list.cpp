/*
 * Turns a text into paths: a space selects the word form, whose first word is the folder for the
 * names after it, and otherwise the last path part is the mask its folder is searched with.
 */
#include "viewers/picture_file_list.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "platform/sys/host_files.h"

bool MatchesPictureMask(std::string_view name, std::string_view mask) {
    return mask == "*.*" || hostfs::MatchesWildcard(name, mask, true);
}

std::vector<std::string> PictureFilesFromText(const std::string& text) {
    std::vector<std::string> files;
    if (text.find(' ') != std::string::npos) {
        std::istringstream words(text);
        std::string folder, name;
        words >> folder;
        while (words >> name)
            files.push_back(hostfs::JoinPath(folder, name));
        return files;
    }
    if (text.empty())
        return files;
    std::string folder = hostfs::DirectoryPart(text);
    const std::string mask = hostfs::FileNamePart(text);
    // Through ec a missing folder gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file(ec) && MatchesPictureMask(name, mask))
            files.push_back(hostfs::JoinPath(folder, name));
    }
    // Directory order is unspecified; sorting makes the list repeatable.
    std::sort(files.begin(), files.end());
    return files;
}
