// The library's four exported functions: no exception crosses this boundary.
#include <new>

#include "script/compiler/script_compiler.h"

using zvscript::TScriptCompiler;

extern "C" {

ZWSCRIPT_EXPORT void* SCRIPTCOMPILERINIT(TCompilerProgress* progress, const char* sourcePath,
                                         const char* imagePath, const char* debugPath) {
    auto* compiler = new (std::nothrow) TScriptCompiler;
    if (!compiler)
        return nullptr;
    try {
        compiler->InitCompiler(progress, sourcePath, imagePath, debugPath);
    } catch (...) {
        delete compiler;
        return nullptr;
    }
    return compiler;
}

ZWSCRIPT_EXPORT void SCRIPTCOMPILERDONE(void* handle) {
    delete static_cast<TScriptCompiler*>(handle);
}

ZWSCRIPT_EXPORT int SCRIPTCOMPILERPROCESS(void* handle, TCompilerProgress* progress) {
    if (!handle)
        return 0;
    try {
        return static_cast<TScriptCompiler*>(handle)->CompileNextLine(progress);
    } catch (...) {
        return 0;
    }
}

ZWSCRIPT_EXPORT int SCRIPTCOMPILERGETERROR(void* handle, TCompilerError* error) {
    if (!handle)
        return 0;
    return static_cast<TScriptCompiler*>(handle)->GetError(error);
}

} // extern "C"
