// The host's choosers of an existing file and of a folder, over a window of the program.
#pragma once
#include <string>

class TWindow;

// Lets the user choose an existing file. filter holds pairs of a description and patterns
// separated by '|' ("Log files (*.log)|*.log", several patterns joined by ';'); path seeds
// the folder and the name and receives the choice. False when the user cancels.
bool ChooseExistingFile(TWindow* parent, const std::string& title, const std::string& filter,
                        std::string& path);
// Lets the user choose an existing folder, starting at dir, which receives the choice.
bool ChooseDirectory(TWindow* parent, const std::string& title, std::string& dir);
