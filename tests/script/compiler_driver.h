// Drives the compiler library through its four exported functions, as the program does.
#pragma once
#include <map>
#include <string>

#include "script/script_image.h"
#include "tests/support/scratch_dir.h"

struct TCompileResult {
    bool handle = false;
    int processCalls = 0;
    int lastLinesProcessed = 0;
    int error = 0;
    TCompilerError record{};
    std::string lineText;
    bool imageWritten = false;
    std::string image;
    std::string debug;
};

// Writes the files into the folder, compiles main, reads back image and debug file.
TCompileResult CompileFiles(const TScratchDir& dir, const std::map<std::string, std::string>& files,
                            const std::string& main = "main.scr", bool withDebug = true);
// One source text as main.scr in a fresh folder.
TCompileResult CompileText(const std::string& source, bool withDebug = true);
