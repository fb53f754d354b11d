#include "tests/script/runtime_support.h"

#include <gtest/gtest.h>

#include "tests/script/compiler_driver.h"

std::string CompileScript(const std::string& source) {
    const TCompileResult r = CompileText(source, false);
    EXPECT_EQ(r.error, 0) << r.record.message << " line " << r.record.line << ":\n" << source;
    return r.image;
}

void RunToEnd(TScriptExecutor& x, int maxSlices) {
    for (int i = 0; i < maxSlices && x.IsRunning(); ++i)
        x.RunSlice();
}
