// Programs started on the host from an argument vector, never through a shell: the file
// descriptors of the program are close-on-exec, so the child inherits none of them.
#pragma once
#include <string>
#include <vector>

namespace hostproc {

// Starts argv[0] (looked up in PATH) with argv in its own session, in folder when one is
// given, without waiting for it; programs started before that have ended are reaped.
// 0, or the error number when it could not be started.
int StartProgram(const std::vector<std::string>& argv, const std::string& folder = {});
// Starts argv[0] with its standard input read from fd (not detached); 0 or the error
// number, the process id in pid.
int StartWithInput(const std::vector<std::string>& argv, int fd, int& pid);

// Runs argv[0] with its output thrown away and waits for it: its exit status, or -1 when it
// could not be started or did not exit by itself.
int RunQuietly(const std::vector<std::string>& argv);

} // namespace hostproc
