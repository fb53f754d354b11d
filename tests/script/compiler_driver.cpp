/*
 * Writes the sources to disk, steps one compile until it stops, and gathers the error record,
 * image and debug text into a single result.
 */
#include "tests/script/compiler_driver.h"

#include "platform/sys/host_files.h"

TCompileResult CompileFiles(const TScratchDir& dir, const std::map<std::string, std::string>& files,
                            const std::string& main, bool withDebug) {
    for (const auto& [name, text] : files)
        hostfs::WriteFileAtomically(dir.File(name), text);
    const std::string src = dir.File(main), img = dir.File("main.scc"), dbg = dir.File("main.scd");
    TCompileResult r;
    TCompilerProgress progress{};
    void* h =
        SCRIPTCOMPILERINIT(&progress, src.c_str(), img.c_str(), withDebug ? dbg.c_str() : nullptr);
    r.handle = h != nullptr;
    if (!h)
        return r;
    // The cap of 1000000 ends a compile that keeps asking for more; the call that returns zero is
    // not counted.
    while (SCRIPTCOMPILERPROCESS(h, &progress) && r.processCalls < 1000000)
        ++r.processCalls;
    r.lastLinesProcessed = progress.linesProcessed;
    r.error = SCRIPTCOMPILERGETERROR(h, &r.record);
    // Copied into a string while the handle is still open; a null pointer becomes empty text.
    if (r.error)
        r.lineText = r.record.lineText ? r.record.lineText : "";
    SCRIPTCOMPILERDONE(h);
    r.imageWritten = hostfs::ReadWholeFile(img, r.image);
    if (withDebug)
        hostfs::ReadWholeFile(dbg, r.debug);
    return r;
}

TCompileResult CompileText(const std::string& source, bool withDebug) {
    TScratchDir dir;
    return CompileFiles(dir, {{"main.scr", source}}, "main.scr", withDebug);
}
