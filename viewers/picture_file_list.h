// The file list of the picture viewer from one text: "folder name name ..." (the
// multiple-selection form) or one path whose name may hold wildcards.
#pragma once
#include <string>
#include <string_view>
#include <vector>

std::vector<std::string> PictureFilesFromText(const std::string& text);
// Whether name matches a mask of "*" and "?", ignoring case; "*.*" matches every name.
bool MatchesPictureMask(std::string_view name, std::string_view mask);
