/*
 * Collects a line from queued characters without blocking, and sends output to the current
 * emulation. ReadLine remembers the caller's buffer and ContinueLine fills it, returning false
 * when input runs out before a CR. Later calls resume at count_, so the buffer must outlive the
 * whole read.
 */
#include "script/runtime/interactive_files.h"

#include <algorithm>

#include "terminal/emulation.h"

char TInteractiveFile::ReadChar() {
    char c = 0;
    input_.Take(c);
    return c;
}

bool TInteractiveFile::ReadLine(char* buffer, int16_t size) {
    line_ = buffer;
    size_ = size;
    count_ = 0;
    if (Echo())
        WriteString("? ");
    return ContinueLine();
}

bool TInteractiveFile::ContinueLine() {
    if (!line_ || size_ <= 0)
        return false;
    // The qualified call skips the console's override: waiting key names would keep the loop
    // running while ReadChar finds no characters.
    while (TInteractiveFile::HasInput()) {
        const char c = ReadChar();
        if (c == '\b') {
            if (count_ == 0)
                continue;
            --count_;
            if (Echo())
                Write("\b \b", 3);
        } else if (c == '\n') {
            // Skipping LF lets CR LF end just one line, even when the LF arrives after the read
            // has finished.
            continue;
        } else if (c == '\r') {
            line_[count_] = 0;
            if (Echo())
                WriteNewline();
            return true;
        } else if (count_ + 1 < size_) {
            // One place is kept for the closing zero: size 5 takes 4 characters, and further ones
            // only ring the bell.
            line_[count_++] = c;
            if (Echo())
                Write(&c, 1);
        } else if (Echo()) {
            Write("\a", 1);
        }
    }
    return false;
}

std::string TConsoleFile::ReadCharString() {
    std::string name;
    // Key names go ahead of characters, even those queued earlier.
    if (keyNames_.Take(name))
        return name;
    return TInteractiveFile::ReadCharString();
}

void TConsoleFile::Write(const char* data, int16_t count) {
    if (TEmulation* e = Emulation(); e && count > 0) {
        e->Receive(reinterpret_cast<const uint8_t*>(data), size_t(count));
        e->Update(true);
    }
}

void TCommFile::Write(const char* data, int16_t count) {
    TEmulation* e = Emulation();
    if (!e || count <= 0)
        return;
    if (count == 1)
        e->SendByte(uint8_t(data[0]));
    else
        e->SendString(std::string_view(data, size_t(count)), true);
    if (Echo()) {
        e->Receive(reinterpret_cast<const uint8_t*>(data), size_t(count));
        e->Update(true);
    }
}

void TCommFile::WriteNewline() {
    Write("\r", 1);
    if (Echo())
        Write("\n", 1);
}
