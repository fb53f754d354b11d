/*
 * Reads the file a sender transmits and writes the file a receiver gets, each through one buffer
 * that holds a window of the file. Callers give absolute positions; the window slides forward, or
 * is set anew when they go back. FileErrorStatus turns the errors of the C library and the
 * filesystem into status codes. A receiver goes through Open or OpenInPlace, Write and Close, then
 * Commit to put the file in place or Discard to undo it.
 */
#include "transfer/transfer_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "app/transfer_status.h"
#include "platform/sys/host_files.h"

namespace fs = std::filesystem;

uint16_t FileErrorStatus(int err, bool writing) {
    switch (err) {
    case ENOENT:
        // A file that cannot be created has no folder to go into.
        return writing ? kStatusPathNotFound : kStatusFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
        return kStatusPathNotFound;
    case EMFILE:
    case ENFILE:
        return kStatusTooManyFiles;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case EINVAL: // not a regular file
    case ELOOP:  // a symbolic link where a file was to be written
        return kStatusAccessDenied;
    case EBADF:
        return kStatusBadHandle;
    case ENOMEM:
        return kStatusNoMemory;
    case EROFS:
        return kStatusWriteProtected;
    case ENOSPC:
    case EDQUOT:
    case EIO:
        return writing ? kStatusWriteError : kStatusReadError;
    default:
        return kStatusGeneralFailure;
    }
}

namespace {

int64_t UnixTimeOf(const std::string& path) {
    hostfs::TFileStamp st = hostfs::FileStamp(path);
    return st.exists ? st.modifiedNs / 1000000000 : 0;
}

// Closes a file and lets its buffer go; 0 or the close's errno.
int CloseStream(std::FILE*& file, std::vector<uint8_t>& buffer) {
    // fclose writes out what stdio still holds, so a full disk may show only here. The stream is
    // gone even when that fails, hence file is cleared either way.
    int err = 0;
    if (file) {
        errno = 0;
        if (std::fclose(file) != 0)
            err = errno ? errno : EIO;
    }
    file = nullptr;
    buffer.clear();
    buffer.shrink_to_fit();
    return err;
}

} // namespace

// --- The file a sender reads ------------------------------------------------------------------

TSendFile::~TSendFile() {
    Close();
}

uint16_t TSendFile::Open(const std::string& path) {
    if (file_)
        return kStatusOk;
    if (path.empty())
        return kStatusFileNotFound;
    std::error_code ec;
    if (fs::is_directory(path, ec))
        return kStatusAccessDenied;
    errno = 0;
    file_ = hostfs::OpenFile(path, hostfs::TOpenFor::kRead);
    if (!file_)
        return FileErrorStatus(errno, false);
    buffer_.assign(kFileBufferSize, 0);
    uintmax_t size = fs::file_size(path, ec);
    size_ = ec ? 0 : int64_t(std::min<uintmax_t>(size, kMaxTransferSize));
    unixTime_ = UnixTimeOf(path);
    windowStart_ = windowEnd_ = previousPosition_ = endOfData_ = 0;
    endInBuffer_ = false;
    return kStatusOk;
}

// Returns 0 while more may follow and 1 at the end or on an error, which status tells apart.
// destination must hold the count asked for, since pad bytes are copied too even though count is
// cut to the file's own bytes.
int16_t TSendFile::Read(int64_t position, uint8_t* destination, uint16_t& count, uint16_t& status) {
    status = kStatusOk;
    if (!file_ || count > kFileBufferSize) {
        count = 0;
        status = kStatusBadHandle;
        return 1;
    }
    if (position > windowEnd_ || position < previousPosition_) {
        // With the end set to the position, any count above 0 reloads the buffer below and finds
        // nothing to keep.
        windowEnd_ = position;
        endInBuffer_ = false; // nothing of the buffer is kept
    }
    if (position + count > windowEnd_) {
        // Keep the file's bytes from the position on; pad bytes are never kept.
        int64_t validEnd = endInBuffer_ ? endOfData_ : windowEnd_;
        size_t keep = 0;
        if (position >= windowStart_ && position < validEnd)
            keep = size_t(validEnd - position);
        if (keep > 0)
            std::memmove(buffer_.data(), buffer_.data() + (position - windowStart_), keep);
        errno = 0;
        if (std::fseek(file_, long(position + int64_t(keep)), SEEK_SET) != 0) {
            count = 0;
            status = FileErrorStatus(errno, false);
            return 1;
        }
        size_t got = std::fread(buffer_.data() + keep, 1, kFileBufferSize - keep, file_);
        if (std::ferror(file_)) {
            count = 0;
            status = FileErrorStatus(errno ? errno : EIO, false);
            return 1;
        }
        windowStart_ = position;
        windowEnd_ = position + int64_t(kFileBufferSize);
        // A short read means the end was reached. When the file's last byte just fills the buffer,
        // the end shows only at the next Read, which returns 1 with a count of 0.
        if (got < kFileBufferSize - keep) {
            std::fill(buffer_.begin() + long(keep + got), buffer_.end(), 0x1A);
            endOfData_ = windowStart_ + int64_t(keep + got);
            endInBuffer_ = true;
        } else {
            endInBuffer_ = false;
        }
    }
    std::memcpy(destination, buffer_.data() + (position - windowStart_), count);
    previousPosition_ = position;
    if (endInBuffer_ && position + count >= endOfData_) {
        // For a file of 300 bytes, 128 asked for at 256 come back as 44.
        count = uint16_t(std::max<int64_t>(endOfData_ - position, 0));
        return 1;
    }
    return 0;
}

void TSendFile::Close() {
    CloseStream(file_, buffer_);
}

// --- The file a receiver writes ---------------------------------------------------------------

TReceiveFile::~TReceiveFile() {
    Abandon();
}

void TReceiveFile::Reset() {
    buffer_.assign(kFileBufferSize, 0);
    windowStart_ = previousPosition_ = 0;
    windowEnd_ = int64_t(kFileBufferSize);
}

// path may change: with kExistingRename an existing report.txt makes it $eport.txt, and renamed
// tells the caller. If that name is taken too, its file is not renamed again but replaced by way
// of a partial file.
uint16_t TReceiveFile::Open(std::string& path, int16_t policy, bool& renamed) {
    renamed = false;
    partialPath_.clear();
    targetPath_.clear();
    formerLength_ = -1;
    if (path.empty())
        return kStatusFileNotFound;
    std::error_code ec;
    fs::file_status st = fs::status(path, ec);
    bool exists = fs::exists(st);
    if (ec && ec.value() != ENOENT)
        return FileErrorStatus(ec.value(), false);
    if (exists && !fs::is_regular_file(st))
        return kStatusAccessDenied;
    if (exists && policy == kExistingRefuse)
        return kStatusFileExists;
    if (exists && policy == kExistingRename) {
        std::string name = hostfs::FileNamePart(path);
        if (!name.empty())
            name[0] = '$';
        path = hostfs::DirectoryPart(path) + name;
        renamed = true;
        st = fs::status(path, ec);
        exists = fs::exists(st);
        if (exists && !fs::is_regular_file(st))
            return kStatusAccessDenied;
    }
    // An existing file is replaced only once the new one has arrived whole.
    targetPath_ = path;
    partialPath_ = path;
    if (exists) {
        partialPath_ = path + ".part";
        // symlink_status sees a dangling link as a taken name, which status would not. The tries
        // end at .part999, and kCreateNew then decides.
        for (int n = 1; fs::exists(fs::symlink_status(partialPath_, ec)) && n < 1000; ++n)
            partialPath_ = path + ".part" + std::to_string(n);
    }
    errno = 0;
    // Created new, never through a link planted under the name.
    file_ = hostfs::OpenFile(partialPath_, hostfs::TOpenFor::kCreateNew);
    if (!file_) {
        uint16_t status = FileErrorStatus(errno, true);
        // Without the paths a later Discard cannot delete a file this object did not create.
        partialPath_.clear();
        targetPath_.clear();
        return status;
    }
    Reset();
    return kStatusOk;
}

uint16_t TReceiveFile::OpenInPlace(const std::string& path, int64_t position) {
    partialPath_.clear();
    targetPath_.clear();
    formerLength_ = -1;
    errno = 0;
    file_ = hostfs::OpenFile(path, hostfs::TOpenFor::kUpdate);
    if (!file_)
        return FileErrorStatus(errno, true);
    std::error_code ec;
    uintmax_t size = fs::file_size(path, ec);
    // Discard cuts the file back to this length instead of removing it. The equal paths set next
    // tell Commit there is nothing to rename.
    formerLength_ = ec ? 0 : int64_t(size);
    partialPath_ = targetPath_ = path;
    Reset();
    windowStart_ = previousPosition_ = position;
    windowEnd_ = position + int64_t(kFileBufferSize);
    return Seek(position);
}

uint16_t TReceiveFile::Seek(int64_t position) {
    errno = 0;
    if (std::fseek(file_, long(position), SEEK_SET) != 0)
        return FileErrorStatus(errno, true);
    return kStatusOk;
}

// Writes the window from its start up to end, at the stream's current place, so callers must have
// that at windowStart_. A limit of 0 or more caps the end: with the start at 1024, end 1536 and
// limit 1500, 476 bytes go out.
uint16_t TReceiveFile::Flush(int64_t end, int64_t limit) {
    if (limit >= 0)
        end = std::min(end, limit);
    size_t n = size_t(std::max<int64_t>(end - windowStart_, 0));
    n = std::min(n, buffer_.size());
    if (n == 0)
        return kStatusOk;
    errno = 0;
    if (std::fwrite(buffer_.data(), 1, n, file_) != n)
        return errno ? FileErrorStatus(errno, true) : uint16_t(kStatusShortWrite);
    return kStatusOk;
}

uint16_t TReceiveFile::Write(int64_t position, const uint8_t* data, uint16_t count) {
    if (!file_)
        return kStatusFileNotOpen;
    if (count > kFileBufferSize)
        return kStatusProgramError;
    uint16_t status = kStatusOk;
    // Going back: what lies before the position is written and the rest of the window is dropped.
    // After data up to 3072 in a window from 0, a write at 2048 flushes 2048 bytes and starts the
    // window there.
    if (position < previousPosition_) {
        if (position > windowStart_) {
            if ((status = Seek(windowStart_)) != kStatusOk ||
                (status = Flush(position, -1)) != kStatusOk)
                return status;
        }
        windowStart_ = position;
        windowEnd_ = position + int64_t(kFileBufferSize);
        if ((status = Seek(position)) != kStatusOk)
            return status;
    }
    if (position < windowStart_ || position + count > windowEnd_) {
        if (position >= windowStart_ && (status = Flush(position, -1)) != kStatusOk)
            return status;
        windowStart_ = position;
        windowEnd_ = position + int64_t(kFileBufferSize);
        if ((status = Seek(position)) != kStatusOk)
            return status;
    }
    std::memcpy(buffer_.data() + (position - windowStart_), data, count);
    previousPosition_ = position + count;
    return kStatusOk;
}

// Compares only with what has left the window for the file. An update stream needs a flush before
// reading and a seek before writing again, and Flush relies on the place being windowStart_.
bool TReceiveFile::Holds(int64_t position, const uint8_t* data, uint16_t count) {
    if (!file_ || std::fflush(file_) != 0)
        return false;
    std::vector<uint8_t> disk(count);
    bool same = Seek(position) == kStatusOk && std::fread(disk.data(), 1, count, file_) == count &&
                std::memcmp(disk.data(), data, count) == 0;
    // The window still starts where writing goes on.
    Seek(windowStart_);
    return same;
}

uint16_t TReceiveFile::Close(int64_t end, int64_t limit, int64_t stampTime) {
    if (!file_)
        return kStatusOk;
    uint16_t status = Flush(end, limit);
    if (stampTime > 0)
        hostfs::SetStreamTime(file_, stampTime);
    // Runs even after a failed Flush, so the stream is freed; the first error is the one returned.
    int err = CloseStream(file_, buffer_);
    if (err && status == kStatusOk)
        status = FileErrorStatus(err, true);
    return status;
}

void TReceiveFile::Abandon() {
    CloseStream(file_, buffer_);
}

uint16_t TReceiveFile::Commit() {
    formerLength_ = -1;
    if (partialPath_.empty() || partialPath_ == targetPath_) {
        partialPath_.clear();
        return kStatusOk;
    }
    std::error_code ec;
    fs::rename(partialPath_, targetPath_, ec);
    // partialPath_ is kept on failure, so Discard can still remove the partial file.
    if (ec)
        return FileErrorStatus(ec.value(), true);
    partialPath_.clear();
    return kStatusOk;
}

bool TReceiveFile::Discard() {
    Abandon();
    if (partialPath_.empty())
        return false;
    std::error_code ec;
    bool undone;
    // A file continued in place from 5000 bytes is cut back to 5000; a new one is removed. After a
    // successful Commit partialPath_ is empty, so Discard returns false and leaves the file alone.
    if (formerLength_ >= 0) {
        fs::resize_file(partialPath_, uintmax_t(formerLength_), ec);
        undone = !ec;
    } else {
        undone = fs::remove(partialPath_, ec);
    }
    partialPath_.clear();
    formerLength_ = -1;
    return undone;
}
