/*
 * Turns a script's file name into a host path and runs a disk channel over one C stream. The mode
 * picks how the stream is opened and whether positions count bytes or records. Reads and writes
 * share the stream position, so each goes through Switch first, and reads that hit the end set
 * eof_, which IsEof combines with the position.
 */
#include "script/runtime/disk_file.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/sys/file_stream.h"
#include "platform/sys/host_files.h"

std::string ScriptHostPath(const std::string& name) {
    std::string p = name;
    std::replace(p.begin(), p.end(), '\\', '/');
    // "C:\LOGS\A.TXT" becomes "/LOGS/A.TXT", but "C:A.TXT" becomes the relative "A.TXT".
    if (p.size() >= 2 && p[1] == ':' && std::isalpha(static_cast<unsigned char>(p[0])))
        p.erase(0, 2);
    if (p.empty())
        return p;
    // Resolve part by part; a part that exists nowhere (a file being created) stays as is.
    std::string out = p[0] == '/' ? "/" : "";
    size_t at = p[0] == '/' ? 1 : 0;
    while (at <= p.size()) {
        size_t slash = p.find('/', at);
        if (slash == std::string::npos)
            slash = p.size();
        const std::string part = p.substr(at, slash - at);
        if (!part.empty()) {
            std::string found;
            // The lookup runs in the folder resolved so far, so a corrected folder name carries
            // over to the parts below it.
            if (part != "." && part != "..")
                found = hostfs::FindIgnoringCase(out.empty() ? "." : out, part);
            if (!out.empty() && out.back() != '/')
                out.push_back('/');
            out += found.empty() ? part : found;
        }
        at = slash + 1;
    }
    return out;
}

namespace {

const char* FileMode(int32_t mode) {
    switch (mode) {
    case kModeAppend:
        return "a";
    case kModeBinary:
    case kModeRandom:
        return "r+b";
    case kModeInput:
        return "r";
    case kModeOutput:
        return "w";
    default:
        return nullptr;
    }
}

bool TextMode(int32_t mode) {
    return mode == kModeAppend || mode == kModeInput || mode == kModeOutput;
}

} // namespace

// Text modes ignore the given record length and count in bytes.
TDiskFile::TDiskFile(const std::string& path, int32_t mode, int32_t recordLength)
    : recordLength_(TextMode(mode) ? 1 : recordLength) {
    const char* how = FileMode(mode);
    // A record of no bytes (or more than a variable can hold) moves nothing sensible.
    if (!how || recordLength_ < 1 || recordLength_ > 32767 || path.empty())
        return;
    file_ = hostfs::OpenStream(path, how);
    // "r+b" comes first because "w+b" would empty an existing file. Only random mode creates a
    // missing file this way; binary mode stays closed.
    if (!file_ && mode == kModeRandom)
        file_ = hostfs::OpenStream(path, "w+b");
}

TDiskFile::~TDiskFile() {
    if (file_)
        std::fclose(file_);
}

void TDiskFile::Switch(bool writing) {
    // C requires a positioning call between reading and writing on an update stream; a seek by
    // zero meets that without moving.
    if (writing != lastWrote_)
        std::fseek(file_, 0, SEEK_CUR);
    lastWrote_ = writing;
}

int64_t TDiskFile::Length() {
    // Buffered output has to reach the file before its end is measured; the position is put back
    // afterwards.
    std::fflush(file_);
    const long here = std::ftell(file_);
    std::fseek(file_, 0, SEEK_END);
    const long end = std::ftell(file_);
    std::fseek(file_, here, SEEK_SET);
    return end < 0 ? 0 : end;
}

bool TDiskFile::IsEof() {
    // Loc is 1-based: after the last of 10 bytes it is 11, past Lof's 10. An empty file gives 1
    // against 0 and is at its end at once.
    return eof_ || Loc() > Lof();
}

int32_t TDiskFile::Loc() {
    if (!file_)
        return 0;
    const long at = std::ftell(file_);
    return at < 0 ? 0 : int32_t(std::min<int64_t>(at / recordLength_ + 1, INT32_MAX));
}

int32_t TDiskFile::Lof() {
    if (!file_)
        return 0;
    return int32_t(std::min<int64_t>(Length() / recordLength_, INT32_MAX));
}

void TDiskFile::Seek(int32_t record) {
    if (!file_ || record <= 0)
        return;
    // Records count from 1: record 3 of 128 bytes starts at offset 256.
    std::fseek(file_, long(record - 1) * recordLength_, SEEK_SET);
    lastWrote_ = false;
    eof_ = false;
}

void TDiskFile::ReadRecord(uint8_t* buffer) {
    if (!file_)
        return;
    Switch(false);
    const size_t got = std::fread(buffer, 1, size_t(recordLength_), file_);
    // A short read leaves the rest of the buffer as it was.
    if (got < size_t(recordLength_))
        eof_ = true;
}

char TDiskFile::ReadChar() {
    if (!file_)
        return 0;
    Switch(false);
    const int c = std::fgetc(file_);
    if (c == EOF) {
        eof_ = true;
        return 0;
    }
    return char(c);
}

bool TDiskFile::ReadLine(char* buffer, int16_t size) {
    // True means that there is nothing to wait for, not that text was read; at the end of the file
    // the buffer is empty. A line longer than size - 1 comes in pieces over several calls.
    if (!file_ || size <= 0)
        return true;
    Switch(false);
    buffer[0] = 0;
    if (!std::fgets(buffer, size, file_)) {
        buffer[0] = 0;
        eof_ = true;
        return true;
    }
    size_t n = std::strlen(buffer);
    if (n > 0 && buffer[n - 1] == '\n') {
        buffer[--n] = 0;
        // A line from the DOS world ends with CR LF; text mode there read it as LF.
        if (n > 0 && buffer[n - 1] == '\r')
            buffer[--n] = 0;
    } else if (std::feof(file_)) {
        eof_ = true;
    }
    return true;
}

void TDiskFile::Write(const char* data, int16_t count) {
    if (!file_ || count <= 0)
        return;
    Switch(true);
    // data must hold count times recordLength_ bytes.
    std::fwrite(data, size_t(recordLength_), size_t(count), file_);
}

void TDiskFile::WriteString(std::string_view text) {
    if (!file_ || text.empty())
        return;
    Switch(true);
    std::fwrite(text.data(), 1, text.size(), file_);
}

void TDiskFile::WriteNewline() {
    WriteString("\n");
}
