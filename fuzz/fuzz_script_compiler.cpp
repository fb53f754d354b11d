// Compiles arbitrary source text: no crash, hang or sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unistd.h>

#include "platform/sys/host_files.h"
#include "script/compiler/script_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string base = "/tmp/fuzz_script_compiler_" + std::to_string(getpid());
    const std::string src = base + ".scr", img = base + ".scc", dbg = base + ".scd";
    if (!hostfs::WriteFileAtomically(src, data, size))
        return 0;
    zvscript::TScriptCompiler compiler;
    TCompilerProgress progress{};
    compiler.InitCompiler(&progress, src.c_str(), img.c_str(), dbg.c_str());
    while (compiler.CompileNextLine(&progress)) {
    }
    TCompilerError error{};
    compiler.GetError(&error);
    return 0;
}
