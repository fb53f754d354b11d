// Parser of resource scripts in the familiar .rc syntax (the subset the program uses):
// string tables, menus, dialogs, accelerators, bitmaps and icons, with #include and
// #define. Errors are thrown as TRcError naming the file and line.
#pragma once
#include "tools/zvrc/rc_model.h"

#include <string>

// Parses the script at path and the files it includes; the result is sorted by id.
TRcScript ParseRcFile(const std::string& path);
