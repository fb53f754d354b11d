// Programs the terminal starts on the host. The printer device: "prn" and "lpt1" to "lpt3" (in any
// case) are the default printer of the print system, fed raw text through the lp command, which is
// started without a shell.
#pragma once
#include <cstdio>
#include <string>
#include <string_view>

bool IsPrinterDevice(std::string_view name);
// A stream into a new print job; nullptr with errno set when lp cannot be started.
std::FILE* OpenPrinterDevice();
// Ends the job: closes the stream and waits for lp. False when a write failed or lp
// reported a failure.
bool ClosePrinterDevice(std::FILE* stream);
// Whether lp can be started: found in PATH and executable.
bool PrintCommandAvailable();
// Says what is missing when it cannot: the command and the Debian package that brings it.
const char* PrintCommandMissingText();

// Starts a program (looked up in PATH) without a shell and without waiting for it; false
// with errno set when it cannot be started.
bool StartDetachedProgram(const char* program);
// Runs a command line through /bin/sh -c in folder ("" for the current one), not waiting.
bool StartShellCommand(const std::string& command, const std::string& folder);
