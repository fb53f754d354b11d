// Disk files in a script's channels 1 to 9 (OPEN), and the way a script's file names reach
// this host's files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "script/runtime/script_host.h"

// OPEN ... FOR: the channel modes.
enum EDiskMode : int32_t {
    kModeAppend = 1,
    kModeBinary = 2,
    kModeInput = 3,
    kModeOutput = 4,
    kModeRandom = 5,
};

// A script's file name on this host: '\' separates like '/', a drive prefix ("C:") goes
// (there are no drives here), and each part that does not exist as written is looked for
// ignoring case, as names from the DOS world are written in any case.
std::string ScriptHostPath(const std::string& name);

class TDiskFile : public TAbsFile {
public:
    // Opens nothing for a mode outside 1 to 5; IsOpen tells.
    TDiskFile(const std::string& path, int32_t mode, int32_t recordLength);
    ~TDiskFile() override;
    TDiskFile(const TDiskFile&) = delete;
    TDiskFile& operator=(const TDiskFile&) = delete;

    bool IsOpen() const { return file_ != nullptr; }

    bool IsEof() override;
    int32_t Loc() override;
    int32_t Lof() override;
    void Seek(int32_t record) override;
    void ReadRecord(uint8_t* buffer) override;
    bool HasInput() override { return !IsEof(); }
    char ReadChar() override;
    bool ReadLine(char* buffer, int16_t size) override;
    // count records of the record length.
    void Write(const char* data, int16_t count) override;
    void WriteString(std::string_view text) override;
    // Text channels end lines with a line feed.
    void WriteNewline() override;
    int32_t RecordLength() const override { return recordLength_; }

private:
    int64_t Length();

    std::FILE* file_ = nullptr;
    int32_t recordLength_ = 1;
    bool eof_ = false;
    // Reading and writing one stream needs a seek between them.
    bool lastWrote_ = false;
    void Switch(bool writing);
};
