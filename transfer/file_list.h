// Send lists kept as files ("*.zfl"): one path a line. Read with CR LF or LF line ends and
// lines of any length; written with LF.
#pragma once
#include <string>
#include <string_view>
#include <vector>

// The paths of a file list's text; empty lines are left out.
std::vector<std::string> ParseFileList(std::string_view text);
// Reads a file list; false (errno set) when the file cannot be read.
bool ReadFileList(const std::string& path, std::vector<std::string>& paths);
// Replaces the file with the list, safely; false (errno set) when it cannot be written or
// a name holds a line end or ends in CR (EINVAL).
bool WriteFileList(const std::string& path, const std::vector<std::string>& paths);
