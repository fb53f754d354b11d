// Text files of the editor and the line-list viewer, read and written as bytes: the editor
// changes only CR LF to LF on reading and ends every line with LF on writing, so NUL and
// bytes 0x80-0xFF survive and no line is split; the viewer's list splits as the script
// compiler reads its sources. No window system.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The lines of the text: CR LF and LF end a line; a final line end adds no line.
std::vector<std::string> SplitTextLines(std::string_view text);
// Each line followed by LF; a text of one empty line (or none) is an empty file.
std::string JoinTextLines(const std::vector<std::string>& lines);

// Reads the whole file into lines; 0, or the error number (lines untouched).
int ReadTextFile(const std::string& path, std::vector<std::string>& lines);
// Replaces the file with the text through a temporary file in its folder (its mode kept);
// 0, or the error number with the file as it was.
int WriteTextFile(const std::string& path, std::string_view text);

// The lines of the line-list viewer: at most 1024 characters each (a longer line goes on as
// the next one), every CR and LF stripped from its end, and one empty line added at the end.
std::vector<std::string> SplitViewerLines(std::string_view text);

// The backup name of a file: its extension replaced by (or extended with) "bak".
std::string BackupName(const std::string& path);
