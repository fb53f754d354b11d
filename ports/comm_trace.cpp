/*
 * Keeps one trace file in gTrace together with its column and direction; TraceByte writes a header
 * when the direction changes, makes room on the line and then prints the byte.
 */
#include "ports/comm_trace.h"

#include <cstdio>

#include "platform/sys/file_stream.h"

namespace {

struct TTrace {
    std::FILE* file = nullptr;
    int column = 0;
    char direction = 0; // none yet
};

TTrace gTrace;

void Put(const char* text) {
    std::fputs(text, gTrace.file);
}

} // namespace

int OpenTrace() {
    CloseTrace();
    gTrace.file = hostfs::OpenStream(kTraceFileName, "w+b");
    gTrace.column = 0;
    gTrace.direction = 0;
    return gTrace.file ? 1 : 0;
}

void CloseTrace() {
    if (!gTrace.file)
        return;
    std::fclose(gTrace.file);
    gTrace.file = nullptr;
}

bool TraceOn() {
    return gTrace.file != nullptr;
}

// Call it only while the trace is on, because a line break writes to the file. At column 76 an
// item of width 4, such as [13], would reach 80, so it goes to a new line and the column becomes
// 4.
void AdvanceTraceColumn(int width) {
    gTrace.column += width;
    if (gTrace.column > kTraceWidth) {
        Put("\r\n");
        gTrace.column = width;
    }
}

void TraceByte(char direction, uint8_t byte) {
    if (!gTrace.file)
        return;
    if (direction != gTrace.direction) {
        Put(direction == 'r' ? "\n\rRECEIVE:\n\r" : "\n\rTRANSMIT:\n\r");
        gTrace.direction = direction;
        gTrace.column = 0;
    }
    if (byte >= 32 && byte <= 126) {
        AdvanceTraceColumn(1);
        std::fputc(byte, gTrace.file);
        return;
    }
    char item[8];
    int width = std::snprintf(item, sizeof item, "[%u]", unsigned(byte));
    AdvanceTraceColumn(width);
    Put(item);
}
