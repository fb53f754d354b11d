// The files of a transfer: the one a sender reads and the one a receiver writes, each
// through one 8 KB window so that the disk is touched once per 8 KB whatever the block
// size. Every engine uses them; tests replace them. Results are status codes (0 good).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// Size of the file buffer.
inline constexpr size_t kFileBufferSize = 8192;
// The largest file the protocols move: positions are 64-bit, headers carry decimal sizes.
inline constexpr int64_t kMaxTransferSize = INT64_C(0x7FFFFFFFFFFF);

class TSendFile {
public:
    virtual ~TSendFile();
    // Opens a regular file for reading; size and time come from it.
    virtual uint16_t Open(const std::string& path);
    // count bytes at position into destination; 1 at the end of the file or on an error
    // (count then tells the bytes that are data, the tail of the block holds 0x1A).
    virtual int16_t Read(int64_t position, uint8_t* destination, uint16_t& count, uint16_t& status);
    virtual void Close();
    bool IsOpen() const { return file_ != nullptr; }
    int64_t Size() const { return size_; }
    // Modification time in Unix seconds (0 unknown).
    int64_t UnixTime() const { return unixTime_; }

protected:
    std::FILE* file_ = nullptr;
    int64_t size_ = 0;
    int64_t unixTime_ = 0;

private:
    std::vector<uint8_t> buffer_;
    int64_t windowStart_ = 0;
    int64_t windowEnd_ = 0;
    int64_t previousPosition_ = 0;
    int64_t endOfData_ = 0;
    bool endInBuffer_ = false;
};

// What to do with a received file whose name exists.
enum : int16_t { kExistingRefuse = 0, kExistingRename = 1, kExistingOverwrite = 2 };

class TReceiveFile {
public:
    virtual ~TReceiveFile();
    // A new file under path, by the existing-file policy: refused (9911), renamed ('$'
    // first, path changed, renamed true) or replaced. An existing file is replaced only by
    // Commit, once the new one has arrived whole: until then the data goes to a temporary
    // file beside it. Anything but a regular file under the name is refused.
    virtual uint16_t Open(std::string& path, int16_t policy, bool& renamed);
    // Writes into the existing regular file path in place from position on (a resumed
    // download or an append); Discard cuts it back to the length it had.
    virtual uint16_t OpenInPlace(const std::string& path, int64_t position);
    // Buffered write at position; an earlier position rewrites (the window restarts).
    virtual uint16_t Write(int64_t position, const uint8_t* data, uint16_t count);
    // True when the file holds exactly these bytes at position (what is on disk).
    virtual bool Holds(int64_t position, const uint8_t* data, uint16_t count);
    // Flushes the data up to end (bytes past limit, when limit >= 0, are padding and
    // dropped), stamps the file (stampTime > 0) and closes it.
    virtual uint16_t Close(int64_t end, int64_t limit, int64_t stampTime);
    // The received file takes its final name.
    virtual uint16_t Commit();
    // Undoes what this transfer wrote: a new file is removed, a file written in place is
    // cut back to its former length. False when there was nothing to undo.
    virtual bool Discard();
    // Closes without flushing or committing (the file stays as it is on disk).
    void Abandon();
    bool IsOpen() const { return file_ != nullptr; }
    // The file the data goes to now, and its final name.
    const std::string& WrittenPath() const { return partialPath_; }
    const std::string& TargetPath() const { return targetPath_; }

private:
    uint16_t Flush(int64_t end, int64_t limit);
    uint16_t Seek(int64_t position);
    void Reset();

    std::FILE* file_ = nullptr;
    std::vector<uint8_t> buffer_;
    int64_t windowStart_ = 0;
    int64_t windowEnd_ = 0;
    int64_t previousPosition_ = 0;
    std::string partialPath_;
    std::string targetPath_;
    // In place: the length the file had (-1: a new file).
    int64_t formerLength_ = -1;
};

// The status word's error number of a failed file call from its errno.
uint16_t FileErrorStatus(int err, bool writing);
