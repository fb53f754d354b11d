// zvrc: the resource compiler. Reads a resource script and writes the C++ source of
// its tables:  zvrc --module <name> --symbol <symbol> -o <out.cpp> <input.rc>
#include "platform/sys/host_files.h"
#include "tools/zvrc/rc_error.h"
#include "tools/zvrc/rc_parser.h"
#include "tools/zvrc/rc_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Returns the exit code for wrong usage, so that main can report and leave in one statement; a
// script or output that fails gives 1 instead.
int Usage(const char* why) {
    std::fprintf(stderr,
                 "zvrc: %s\nusage: zvrc --module <name> --symbol <symbol> -o <out.cpp> "
                 "<input.rc>\n",
                 why);
    return 2;
}

// Accepts ASCII letters, digits and underscore only, whatever the locale, and no leading digit.
bool IsIdentifier(const std::string& s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9'))
        return false;
    for (char c : s)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::string module, symbol, output, input;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Takes the next argument as it stands, even one that starts with a dash, and moves i past
        // it so the loop does not read it again. A repeated option overwrites the earlier value.
        auto value = [&](std::string& into) {
            if (i + 1 >= argc)
                return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--module") {
            if (!value(module))
                return Usage("--module needs a name");
        } else if (arg == "--symbol") {
            if (!value(symbol))
                return Usage("--symbol needs a name");
        } else if (arg == "-o") {
            if (!value(output))
                return Usage("-o needs a file name");
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage(("unknown option " + arg).c_str());
        } else if (input.empty()) {
            input = arg;
        } else {
            return Usage("only one input file");
        }
    }
    // An option given an empty value counts as missing too.
    if (module.empty() || symbol.empty() || output.empty() || input.empty())
        return Usage("missing arguments");
    if (!IsIdentifier(symbol))
        return Usage("the symbol must be a C++ identifier");

    std::string source;
    try {
        // The script is parsed and converted completely before the output is touched, so an error
        // in it leaves an existing output file as it was.
        source = WriteRcSource(ParseRcFile(input), module, symbol);
    } catch (const TRcError& e) {
        std::fprintf(stderr, "%s: error: %s\n",
                     e.Line() > 0 ? (e.File() + ":" + std::to_string(e.Line())).c_str()
                                  : e.File().c_str(),
                     e.what());
        return 1;
    }
    // Written whole or not at all, so that a failed run never leaves half a source.
    if (!hostfs::WriteFileAtomically(output, source)) {
        std::fprintf(stderr, "zvrc: cannot write %s: %s\n", output.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}
