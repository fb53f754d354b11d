#include "fax/fax_files.h"

#include <cerrno>
#include <cstring>

#include "fax/t4_coder.h"
#include "platform/sys/file_stream.h"
#include "platform/sys/host_files.h"

namespace fax {
namespace {

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

void StoreLe(uint8_t* out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

uint32_t LoadLe(const uint8_t* in, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint32_t(in[i]) << (8 * i);
    return value;
}

std::string Reason(const std::string& path, const char* what) {
    return "The fax file " + path + " " + what + ".";
}

std::string SystemReason(const std::string& path, const char* what) {
    return Reason(path, what) + " (" + std::strerror(errno) + ")";
}

bool WriteAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                     std::string& error) {
    if (hostfs::WriteFileAtomically(path, bytes.data(), bytes.size()))
        return true;
    error = SystemReason(path, "cannot be written");
    return false;
}

int64_t StreamSize(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0)
        return -1;
    const long size = std::ftell(f);
    return size < 0 || std::fseek(f, 0, SEEK_SET) != 0 ? -1 : int64_t(size);
}

bool ReadAt(std::FILE* f, int64_t offset, uint8_t* out, size_t count) {
    return std::fseek(f, long(offset), SEEK_SET) == 0 && std::fread(out, 1, count, f) == count;
}

} // namespace

// --- Rasterized fax file ---

bool TRasterFaxWriter::WriteLine(const uint8_t* data, size_t count) {
    if (count == 0 || count > size_t(kT4MaxLineBytes))
        return false;
    PutLe(bytes_, uint32_t(count), 2);
    bytes_.insert(bytes_.end(), data, data + count);
    return true;
}

void TRasterFaxWriter::EndPage() {
    PutLe(bytes_, kPageEndMarker, 2);
}

bool TRasterFaxWriter::Commit() {
    return WriteAtomically(path_, bytes_, error_);
}

bool TRasterFaxReader::Open(const std::string& path) {
    file_.reset(hostfs::OpenStream(path, "rb"));
    error_.clear();
    lineSize_ = 0;
    if (!file_)
        error_ = SystemReason(path, "cannot be opened");
    return bool(file_);
}

TRasterRecord TRasterFaxReader::Next() {
    lineSize_ = 0;
    if (!file_) {
        error_ = "No fax file is open.";
        return TRasterRecord::kDamaged;
    }
    uint8_t count[2];
    const size_t got = std::fread(count, 1, 2, file_.get());
    if (got == 0 && !std::ferror(file_.get()))
        return TRasterRecord::kEndOfFile;
    if (got != 2) {
        error_ = "The fax file ends inside a line record.";
        return TRasterRecord::kDamaged;
    }
    const uint32_t n = LoadLe(count, 2);
    if (n == kPageEndMarker)
        return TRasterRecord::kPageEnd;
    if (n == 0 || n > uint32_t(kT4MaxLineBytes)) {
        error_ = "The fax file holds a line record of " + std::to_string(n) +
                 " bytes; a line has 1 to 975.";
        return TRasterRecord::kDamaged;
    }
    if (std::fread(line_, 1, n, file_.get()) != n) {
        error_ = "The fax file ends inside a line record.";
        return TRasterRecord::kDamaged;
    }
    lineSize_ = n;
    return TRasterRecord::kLine;
}

// --- Received-fax file ---

bool ReceivedBefore(const TSuperFaxInfo& a, const TSuperFaxInfo& b) {
    if (a.header.date != b.header.date)
        return a.header.date < b.header.date;
    return a.header.time < b.header.time;
}

void PackFaxHeader(const TFaxFileHeader& header, uint8_t* out) {
    StoreLe(out, uint32_t(header.date), 4);
    StoreLe(out + 4, uint32_t(header.time), 4);
    std::memcpy(out + 8, header.remoteId, kRemoteIdLength + 1);
    out[8 + kRemoteIdLength] = 0;
    StoreLe(out + 29, uint32_t(header.indexOffset), 4);
    StoreLe(out + 33, uint16_t(header.pageCount), 2);
    StoreLe(out + 35, uint16_t(header.resolution), 2);
}

bool UnpackFaxHeader(const uint8_t* in, TFaxFileHeader& header) {
    header.date = TDate(LoadLe(in, 4));
    header.time = TTime(LoadLe(in + 4, 4));
    std::memcpy(header.remoteId, in + 8, kRemoteIdLength + 1);
    header.indexOffset = int32_t(LoadLe(in + 29, 4));
    header.pageCount = int16_t(LoadLe(in + 33, 2));
    header.resolution = int16_t(LoadLe(in + 35, 2));
    return std::memchr(header.remoteId, 0, kRemoteIdLength + 1) != nullptr;
}

bool ReadFaxFileHeader(const std::string& path, TFaxFileHeader& header) {
    TFilePtr file(hostfs::OpenStream(path, "rb"));
    uint8_t bytes[kFaxHeaderBytes];
    return file && std::fread(bytes, 1, sizeof bytes, file.get()) == sizeof bytes &&
           UnpackFaxHeader(bytes, header);
}

std::string CreateReceivedFaxFile(const std::string& folder) {
    return hostfs::CreateUniqueFile(folder, "FAX");
}

TReceivedFaxWriter::TReceivedFaxWriter(std::string path)
    : path_(std::move(path)), bytes_(kFaxHeaderBytes, 0) {}

void TReceivedFaxWriter::BeginPage() {
    pageStart_ = int64_t(bytes_.size());
}

bool TReceivedFaxWriter::Append(std::span<const uint8_t> data) {
    // Room is left for the index of every page the header can count.
    const int64_t room = kMaxReceivedFaxBytes - int64_t(0x7FFF * kFaxPageInfoBytes);
    if (int64_t(bytes_.size()) + int64_t(data.size()) > room) {
        error_ = Reason(path_, "would grow too large");
        return false;
    }
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    return true;
}

void TReceivedFaxWriter::EndPage(bool good) {
    if (good && pageStart_ >= 0 && pages_.size() < 0x7FFF)
        pages_.push_back({int32_t(pageStart_), int32_t(int64_t(bytes_.size()) - pageStart_)});
    pageStart_ = -1;
}

bool TReceivedFaxWriter::Finish(TDateTime when, std::string_view remoteId, int16_t resolution) {
    TFaxFileHeader header;
    header.date = when.date;
    header.time = when.time;
    size_t idLength = 0;
    while (idLength < remoteId.size() && idLength < kRemoteIdLength && remoteId[idLength])
        ++idLength;
    std::memcpy(header.remoteId, remoteId.data(), idLength);
    header.indexOffset = int32_t(bytes_.size());
    header.pageCount = int16_t(pages_.size());
    header.resolution = resolution;
    std::vector<uint8_t> file = bytes_;
    for (const TFaxPageInfo& page : pages_) {
        PutLe(file, uint32_t(page.offset), 4);
        PutLe(file, uint32_t(page.length), 4);
    }
    PackFaxHeader(header, file.data());
    return WriteAtomically(path_, file, error_);
}

bool TFaxFile::Open(const std::string& path) {
    file_.reset(hostfs::OpenStream(path, "rb"));
    header_ = {};
    pages_.clear();
    error_.clear();
    if (!file_) {
        error_ = SystemReason(path, "cannot be opened");
        return false;
    }
    auto refuse = [&](const char* what) {
        error_ = Reason(path, what);
        file_.reset();
        pages_.clear();
        return false;
    };
    const int64_t size = StreamSize(file_.get());
    uint8_t head[kFaxHeaderBytes];
    if (size < int64_t(kFaxHeaderBytes) || !ReadAt(file_.get(), 0, head, sizeof head))
        return refuse("is shorter than its header");
    if (!UnpackFaxHeader(head, header_))
        return refuse("has a damaged remote identifier");
    if (header_.pageCount < 0)
        return refuse("has a negative page count");
    const int64_t indexOffset = header_.indexOffset;
    const int64_t indexEnd = indexOffset + int64_t(header_.pageCount) * int64_t(kFaxPageInfoBytes);
    if (indexOffset < int64_t(kFaxHeaderBytes) || indexEnd > size)
        return refuse("has its page index outside the file");
    std::vector<uint8_t> index(size_t(indexEnd - indexOffset));
    if (!index.empty() && !ReadAt(file_.get(), indexOffset, index.data(), index.size()))
        return refuse("cannot be read");
    for (size_t i = 0; i < size_t(header_.pageCount); ++i) {
        TFaxPageInfo page{int32_t(LoadLe(&index[i * 8], 4)), int32_t(LoadLe(&index[i * 8 + 4], 4))};
        if (page.offset < int32_t(kFaxHeaderBytes) || page.length < 0 ||
            int64_t(page.offset) + page.length > indexOffset)
            return refuse("has a page outside its page data");
        pages_.push_back(page);
    }
    return true;
}

bool TFaxFile::ReadPage(size_t index, std::vector<uint8_t>& out) {
    out.clear();
    if (!file_ || index >= pages_.size()) {
        error_ = "No such fax page.";
        return false;
    }
    const TFaxPageInfo& page = pages_[index];
    out.resize(size_t(page.length));
    if (!out.empty() && !ReadAt(file_.get(), page.offset, out.data(), out.size())) {
        out.clear();
        error_ = "The fax page cannot be read.";
        return false;
    }
    return true;
}

} // namespace fax
