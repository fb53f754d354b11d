// Compiles arbitrary source text: no crash, hang or sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "script/compiler/script_compiler.h"

namespace {

// One set of files per process (source, image, debug file), removed at exit.
const std::string& ScratchBase() {
    static const std::string* base = [] {
        const std::string name = "zv-fuzz-script-" + std::to_string(std::random_device{}());
        auto* full = new std::string((std::filesystem::temp_directory_path() / name).string());
        std::atexit([] {
            std::error_code ec;
            for (const char* ext : {".scr", ".scc", ".scd"})
                std::filesystem::remove(ScratchBase() + ext, ec);
        });
        return full;
    }();
    return *base;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& base = ScratchBase();
    const std::string src = base + ".scr", img = base + ".scc", dbg = base + ".scd";
    {
        // The source is only input: written plainly, without the safe replacement.
        std::ofstream out(src, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            return 0;
    }
    zvscript::TScriptCompiler compiler;
    TCompilerProgress progress{};
    compiler.InitCompiler(&progress, src.c_str(), img.c_str(), dbg.c_str());
    while (compiler.CompileNextLine(&progress)) {
    }
    TCompilerError error{};
    compiler.GetError(&error);
    return 0;
}
