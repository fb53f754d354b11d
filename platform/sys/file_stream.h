// Standard streams opened close-on-exec, so that the files the program has open never
// reach the programs it starts (the printer spooler, the shell, the outside programs).
#pragma once
#include <cstdio>
#include <string>

namespace hostfs {

// std::fopen with the mode given (as the standard library takes it) and close-on-exec set
// from the start; null with errno set when it cannot be opened.
std::FILE* OpenStream(const std::string& path, const char* mode);

// True when the stream's descriptor is closed by exec.
bool IsCloseOnExec(std::FILE* stream);

} // namespace hostfs
