// Standard streams opened close-on-exec, so that the files the program has open never
// reach the programs it starts (the printer spooler, the shell, the outside programs).
#pragma once
#include <cstdio>
#include <string>

namespace hostfs {

// std::fopen with the mode given (as the standard library takes it) and close-on-exec set
// from the start; null with errno set when it cannot be opened.
std::FILE* OpenStream(const std::string& path, const char* mode);

// The same for a file that only its owner may read: a file the open creates gets mode
// 0600 (files holding passwords). An existing file keeps its mode. With "x" in the mode
// the file must be new (a name already taken, a symbolic link included, fails).
std::FILE* OpenPrivateStream(const std::string& path, const char* mode);

// Writes the stream's buffered data and flushes the file to disk; false (errno set) when
// either fails.
bool SyncStream(std::FILE* stream);

// True when the stream's descriptor is closed by exec.
bool IsCloseOnExec(std::FILE* stream);

} // namespace hostfs
