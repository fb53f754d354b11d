// Writes a parsed resource script as one C++ source file that defines the module's
// tables (platform/sys/resources.h).
#pragma once
#include "tools/zvrc/rc_model.h"

#include <string>

// The source defining `extern const TResourceModule <symbol>;` for the module name.
std::string WriteRcSource(const TRcScript& script, const std::string& module,
                          const std::string& symbol);

// A C++ string literal of the bytes: printable ASCII as it is, everything else escaped.
std::string CppStringLiteral(const std::string& bytes);
