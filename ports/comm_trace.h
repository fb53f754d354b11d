// The communications trace: while it is on, the port API copies every byte it reads or
// writes into zvwin.trc in the current directory, as text: a header at each change of
// direction, printable bytes as they are, other bytes as their decimal value in square
// brackets, lines of at most 78 columns. Nothing turns it on in normal operation.
#pragma once
#include <cstdint>

inline constexpr const char* kTraceFileName = "zvwin.trc";
inline constexpr int kTraceWidth = 78;

// Creates or truncates the file and turns the trace on: 1, or 0 (trace off) when the file
// cannot be created.
int OpenTrace();
void CloseTrace();
bool TraceOn();
// direction 'r' (received) or 't' (transmitted).
void TraceByte(char direction, uint8_t byte);
// Adds width to the column, breaking the line first when the item would pass column 78.
void AdvanceTraceColumn(int width);
