// The two fax file formats, raw little-endian without a magic number, pixel data in the
// modified Huffman code of t4_coder.h.
//
// Rasterized fax file: line records {uint16 count n (1-975), n bytes of one coded line led
// by its EOL}; the count 0xFFFF stands between two pages; end of file ends the last page.
//
// Received-fax file: a 37-byte header {int32 date, int32 time, char[21] remote identifier
// (NUL-terminated), int32 index offset, int16 page count, int16 resolution word (64 fine,
// 0 normal)}, the pages' data as received, then the page index of {int32 offset, int32
// length} per page. Files are named FAX plus six characters unique in the receive folder.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/utility.h"

namespace fax {

inline constexpr uint16_t kPageEndMarker = 0xFFFF;
inline constexpr size_t kFaxHeaderBytes = 37;
inline constexpr size_t kFaxPageInfoBytes = 8;
inline constexpr size_t kRemoteIdLength = 20;
inline constexpr int16_t kFineResolution = 64;
inline constexpr int16_t kNormalResolution = 0;
// A received fax grows no larger: the remote decides how much it sends.
inline constexpr int64_t kMaxReceivedFaxBytes = int64_t(64) << 20;

struct TFileCloser {
    void operator()(std::FILE* f) const {
        if (f)
            std::fclose(f);
    }
};
using TFilePtr = std::unique_ptr<std::FILE, TFileCloser>;

// --- Rasterized fax file ---

// Collects the lines and page breaks of a document; Commit writes the whole file beside its
// name and renames it over, so the name never holds half a file.
class TRasterFaxWriter {
public:
    explicit TRasterFaxWriter(std::string path) : path_(std::move(path)) {}
    // One coded line as EncodeT4Line made it; false for a count of 0 or above 975.
    bool WriteLine(const uint8_t* data, size_t count);
    // A page break: the marker between this page and the next.
    void EndPage();
    bool Commit();
    const std::string& ErrorText() const { return error_; }

private:
    std::string path_;
    std::vector<uint8_t> bytes_;
    std::string error_;
};

enum class TRasterRecord { kLine, kPageEnd, kEndOfFile, kDamaged };

// Reads a rasterized fax file record by record, as the page data is sent.
class TRasterFaxReader {
public:
    bool Open(const std::string& path);
    // The next record; for kLine, Line() holds its bytes until the next call. A count out
    // of range or a record cut short is kDamaged, with the reason in ErrorText.
    TRasterRecord Next();
    std::span<const uint8_t> Line() const { return {line_, lineSize_}; }
    const std::string& ErrorText() const { return error_; }

private:
    TFilePtr file_;
    uint8_t line_[976] = {};
    size_t lineSize_ = 0;
    std::string error_;
};

// --- Received-fax file ---

struct TFaxFileHeader {
    TDate date = 0;
    TTime time = 0;
    char remoteId[kRemoteIdLength + 1] = {};
    int32_t indexOffset = 0;
    int16_t pageCount = 0;
    int16_t resolution = 0;
};

struct TFaxPageInfo {
    int32_t offset = 0;
    int32_t length = 0;
    bool operator==(const TFaxPageInfo&) const = default;
};

// One entry of the receive log: a file's header and its full path; the log keeps them by
// date, then time.
struct TSuperFaxInfo {
    TFaxFileHeader header;
    std::string path;
};
bool ReceivedBefore(const TSuperFaxInfo& a, const TSuperFaxInfo& b);

void PackFaxHeader(const TFaxFileHeader& header, uint8_t* out); // 37 bytes
// False when the remote identifier has no NUL within its field.
bool UnpackFaxHeader(const uint8_t* in, TFaxFileHeader& header);

// The header alone, for the receive log; false for a file shorter than the header or whose
// identifier has no end.
bool ReadFaxFileHeader(const std::string& path, TFaxFileHeader& header);

// Makes a new, empty received-fax file in folder (FAX and six characters); its path, or ""
// when the folder takes none.
std::string CreateReceivedFaxFile(const std::string& folder);

// Builds a received-fax file as the pages arrive. Finish completes the header and the
// index and writes the file beside its name, renaming it over (a cancelled session
// finishes too, with the pages indexed so far).
class TReceivedFaxWriter {
public:
    explicit TReceivedFaxWriter(std::string path);
    // Before a page's data: its offset is the current end.
    void BeginPage();
    // Page data as it arrives; false (nothing kept) once the file would pass
    // kMaxReceivedFaxBytes.
    bool Append(std::span<const uint8_t> data);
    // After a page: indexed when good; a failed page's bytes stay in the file.
    void EndPage(bool good);
    bool Finish(TDateTime when, std::string_view remoteId, int16_t resolution);
    int PageCount() const { return int(pages_.size()); }
    const std::string& ErrorText() const { return error_; }

private:
    std::string path_;
    std::vector<uint8_t> bytes_;
    std::vector<TFaxPageInfo> pages_;
    int64_t pageStart_ = -1;
    std::string error_;
};

// A received-fax file opened for its header, index and pages. A file whose header, index or
// page extents do not fit the file is refused with the reason in ErrorText.
class TFaxFile {
public:
    bool Open(const std::string& path);
    const TFaxFileHeader& Header() const { return header_; }
    const std::vector<TFaxPageInfo>& Pages() const { return pages_; }
    bool IsFine() const { return header_.resolution == kFineResolution; }
    // One page's bytes; false (ErrorText) when it cannot be read.
    bool ReadPage(size_t index, std::vector<uint8_t>& out);
    const std::string& ErrorText() const { return error_; }

private:
    TFilePtr file_;
    TFaxFileHeader header_;
    std::vector<TFaxPageInfo> pages_;
    std::string error_;
};

} // namespace fax
