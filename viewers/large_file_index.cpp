/*
 * Serves single lines of a file, as text or as rows of 16 bytes in hex, through a small cache of
 * blocks read on demand. No table of line starts is kept: a text line is found by scanning from
 * the closest of a few remembered anchors (an offset and its 1-based line number), and lookups,
 * counting and text searches move those anchors for each other. In text mode endCount_ stays 0
 * until a scan has run into the end of the file. Long work is cut into slices with a byte or
 * position budget; CountStep returns true while work is left, whereas the two search steps return
 * true once they are finished.
 */
#include "viewers/large_file_index.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "platform/sys/codepage.h"
#include "platform/sys/host_files.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int64_t Distance(int64_t a, int64_t b) {
    return a > b ? a - b : b - a;
}

// The first CR or LF in p[0, n), or n. Looked for in windows, so that a file with only one
// of the two is not searched to the end of the block for the other at every line.
size_t FindLineEnd(const uint8_t* p, size_t n) {
    constexpr size_t kWindow = 256;
    for (size_t at = 0; at < n; at += kWindow) {
        const size_t m = std::min(kWindow, n - at);
        const void* lf = std::memchr(p + at, '\n', m);
        const size_t limit = lf ? size_t(static_cast<const uint8_t*>(lf) - (p + at)) : m;
        // The CR is looked for only in front of the LF found, so a hit here is the earlier of the
        // two and is tested first.
        const void* cr = std::memchr(p + at, '\r', limit);
        if (cr)
            return size_t(static_cast<const uint8_t*>(cr) - p);
        if (lf)
            return at + limit;
    }
    return n;
}

// The line ends in p[0, n) (CR, LF, CR LF), the last byte not a CR: LFs and CRs less the
// CR LF pairs, summed in runs short enough for byte-wide sums.
int64_t CountLineEnds(const uint8_t* p, size_t n) {
    int64_t total = 0;
    // With at most 255 bytes in a run, ends cannot exceed 255 and so cannot wrap in its byte, even
    // if every byte is a line end.
    for (size_t at = 0; at < n; at += 255) {
        const size_t m = std::min<size_t>(n - at, 255);
        const uint8_t* q = p + at;
        uint8_t ends = 0, pairs = 0;
        for (size_t i = 0; i < m; ++i)
            ends = uint8_t(ends + ((q[i] == '\n') | (q[i] == '\r')));
        for (size_t i = 0; i + 1 < m; ++i)
            pairs = uint8_t(pairs + ((q[i] == '\r') & (q[i + 1] == '\n')));
        // A pair across the runs' border.
        if (at + m < n && q[m - 1] == '\r' && q[m] == '\n')
            ++pairs;
        // For "a\r\nb\n" ends is 3 and pairs is 1, so 2 line ends are added. A pair split by the
        // border has its CR counted in this run and its LF in the next, and is taken off here.
        total += ends - pairs;
    }
    return total;
}

} // namespace

TLargeFileIndex::TLargeFileIndex(int blocks, bool hex) : hex_(hex) {
    // A block count outside 2 to 500 is replaced by 16. All buffers are allocated here, so
    // LoadBlock never allocates.
    if (blocks < 2 || blocks > 500)
        blocks = 16;
    slots_.resize(size_t(blocks));
    for (TSlot& s : slots_)
        s.data.resize(kBlockSize);
    Reset();
}

TLargeFileIndex::~TLargeFileIndex() {
    if (file_)
        std::fclose(file_);
}

// Returns 0 or an errno value. The new file is opened and measured before the old one is closed,
// so after a failure the index still serves the previous file.
int TLargeFileIndex::Open(const std::string& path) {
    std::FILE* f = hostfs::OpenFile(path, hostfs::TOpenFor::kRead);
    if (!f)
        return errno ? errno : ENOENT;
    if (std::fseek(f, 0, SEEK_END) != 0) {
        int e = errno;
        std::fclose(f);
        return e ? e : EIO;
    }
    const long size = std::ftell(f);
    if (size < 0) {
        int e = errno;
        std::fclose(f);
        return e ? e : EIO;
    }
    if (file_)
        std::fclose(file_);
    file_ = f;
    size_ = size;
    name_ = path;
    // The slots hold blocks of the previous file under the same block numbers, so they must be
    // emptied before anything is read.
    for (TSlot& s : slots_) {
        s.block = -1;
        s.valid = 0;
        s.age = 0;
    }
    Reset();
    return 0;
}

// Forgets everything learned about the file, anchors included; size_ must be set before the call.
// For an empty file last_ becomes -1, so every offset lies beyond it.
void TLargeFileIndex::Reset() {
    last_ = size_ - 1;
    cachedLine_ = -1;
    current_ = caret_ = front_ = TAnchor{};
    caretLine_ = 0;
    countScan_ = 0;
    // The count of the mode not in use waits in otherCount_, and SetHexMode swaps the two. A text
    // count therefore survives a visit to hex mode, and endOffset_ stays the offset that belongs
    // to it.
    endCount_ = otherCount_ = endOffset_ = 0;
    if (hex_)
        endCount_ = Rows();
    else
        otherCount_ = Rows();
    age_ = 0;
    searching_ = false;
    match_ = TMatch{};
    // Offsets past 4 GiB get as many digits as the last offset needs.
    hexDigits_ = 8;
    // One digit is added for each nibble above the low 32 bits: a last offset of 0x100000000 gives
    // 9 digits, one of 0xFFFFFFFF gives 8.
    for (int64_t v = last_ >> 32; v > 0; v >>= 4)
        ++hexDigits_;
}

bool TLargeFileIndex::SetHexMode(bool on) {
    if (on == hex_)
        return false;
    hex_ = on;
    std::swap(endCount_, otherCount_);
    cachedLine_ = -1;
    return true;
}

int64_t TLargeFileIndex::ControlLineCount() const {
    if (hex_)
        return size_ == 0 ? kUnknownCount : Rows() + 1;
    return endCount_ ? endCount_ : kUnknownCount;
}

// Returns the slot holding the block, reading it into the least recently used slot if it is not
// cached. The reference is good only until a later call reuses that slot, so take what is needed
// from it before calling ByteAt or another scan.
const TLargeFileIndex::TSlot& TLargeFileIndex::LoadBlock(int64_t block) {
    TSlot* slot = nullptr;
    for (TSlot& s : slots_)
        if (s.block == block) {
            slot = &s;
            break;
        }
    if (!slot) {
        slot = &slots_[0];
        for (TSlot& s : slots_)
            if (s.age < slot->age)
                slot = &s;
        slot->valid = 0;
        // One positioned read a block, without the stream's own buffering.
        if (file_) {
            const ssize_t n =
                pread(fileno(file_), slot->data.data(), kBlockSize, off_t(block) * kBlockSize);
            // A read that fails or comes up short still fills the slot; valid tells how many bytes
            // may be used.
            slot->valid = n > 0 ? int(n) : 0;
        }
    }
    // When the use counter reaches its maximum, all ages restart from 0. The order of use is lost
    // once, but no old slot can keep an age higher than the new ones.
    if (++age_ == 0xFFFFFFFFu) {
        age_ = 0;
        for (TSlot& s : slots_)
            s.age = 0;
    }
    slot->age = age_;
    slot->block = block;
    return *slot;
}

// Gives 0x1A for an offset outside the file or past the valid part of its block. A real 0x1A byte
// looks the same, so callers that care must check the offset themselves.
int TLargeFileIndex::ByteAt(int64_t offset) {
    if (offset < 0 || offset > last_)
        return 0x1A;
    const TSlot& s = LoadBlock(offset / kBlockSize);
    int index = int(offset % kBlockSize);
    return index < s.valid ? s.data[size_t(index)] : 0x1A;
}

// Returns the offset just after the first line end at or after offset, or -1. On -1, limited tells
// whether the limit ran out (true) or the file ended (false). A negative limit means none. The
// result may equal size_: a file ending in a line end has an empty last line there.
int64_t TLargeFileIndex::NextLineStart(int64_t offset, int64_t limit, bool& limited) {
    limited = false;
    int64_t pos = offset;
    const int64_t stop = limit < 0 ? size_ : std::min(size_, offset + limit);
    while (pos < stop) {
        const TSlot& s = LoadBlock(pos / kBlockSize);
        const int index = int(pos % kBlockSize);
        if (index >= s.valid)
            return -1; // a read that fell short ends the file here
        const size_t avail = size_t(std::min<int64_t>(s.valid - index, stop - pos));
        const size_t hit = FindLineEnd(s.data.data() + index, avail);
        if (hit < avail) {
            pos += int64_t(hit);
            // Read before ByteAt, which may load another block into this slot. The LF of a CR LF
            // is taken even when it lies in the next block or just past the limit, so a pair is
            // never split between two calls.
            const bool cr = s.data[size_t(index) + hit] == '\r';
            ++pos;
            if (cr && ByteAt(pos) == '\n' && pos <= last_)
                ++pos;
            return pos;
        }
        pos += int64_t(avail);
    }
    if (pos < size_)
        limited = true;
    return -1;
}

// Walks line by line from an anchor towards line n and returns the last line start reached, which
// is short of n if the file or the limit ended first. maxBytes bounds the search of each line, not
// of the whole walk.
TLargeFileIndex::TAnchor TLargeFileIndex::ScanForward(TAnchor from, int64_t n, int64_t maxBytes,
                                                      bool& hitEnd) {
    hitEnd = false;
    TAnchor at = from;
    while (at.line < n) {
        bool limited = false;
        const int64_t next = NextLineStart(at.offset, maxBytes, limited);
        if (next < 0) {
            if (!limited) {
                hitEnd = true;
                // The line that has no further line end is the last one, so its number is the line
                // count. It is recorded for every later lookup.
                if (!endCount_) {
                    endCount_ = at.line;
                    endOffset_ = at.offset;
                }
            }
            break;
        }
        at = {next, at.line + 1};
    }
    return at;
}

// Returns the offset of the last CR or LF at or before p, or -1 if there is none down to the start
// of the file or within limit bytes; limited tells the two apart. A p of -1 gives -1 with limited
// false, so the line before starts at offset 0.
int64_t TLargeFileIndex::PreviousLineEnd(int64_t p, int64_t limit, bool& limited) {
    limited = false;
    const int64_t stop = limit < 0 ? -1 : std::max<int64_t>(p - limit, -1);
    while (p > stop) {
        const TSlot& s = LoadBlock(p / kBlockSize);
        const int index = int(p % kBlockSize);
        if (index >= s.valid)
            return p; // a short read: taken as a line end
        // Block-wide backward search for the last CR or LF at or before p, not below stop.
        const int low = int(std::max<int64_t>(p - index, stop + 1) - (p - index));
        const uint8_t* base = s.data.data() + low;
        const size_t n = size_t(index - low) + 1;
        const void* lf = memrchr(base, '\n', n);
        const void* cr = memrchr(base, '\r', n);
        const uint8_t* hit =
            std::max(static_cast<const uint8_t*>(lf), static_cast<const uint8_t*>(cr));
        if (hit)
            return p - index + low + (hit - base);
        p -= index - low + 1;
    }
    limited = p >= 0;
    return -1;
}

// From the start of a line, steps over the one line end in front of it. In "ab\r\ncd" offset 4
// gives 1, the 'b'. Searching back from there finds the end of the line before that, not the one
// just crossed. The result is -1 if the previous line is empty and the first of the file.
int64_t TLargeFileIndex::BeforeLineEnd(int64_t offset) {
    int64_t p = offset - 1;
    if (ByteAt(p) == '\n') {
        --p;
        if (p >= 0 && ByteAt(p) == '\r')
            --p;
    } else if (ByteAt(p) == '\r') {
        --p;
    }
    return p;
}

TLargeFileIndex::TAnchor TLargeFileIndex::ScanBackward(TAnchor from, int64_t n) {
    TAnchor at = from;
    while (at.line > n && at.offset > 0)
        at = {PreviousLineEnd(BeforeLineEnd(at.offset)) + 1, at.line - 1};
    if (at.offset == 0)
        at.line = 1;
    return at;
}

TLargeFileIndex::TAnchor TLargeFileIndex::LocateHex(int64_t n) const {
    if (size_ == 0 || n < 1)
        return {};
    int64_t offset = std::min((n - 1) * 16, last_);
    offset -= offset % 16;
    return {offset, offset / 16 + 1};
}

// Finds the start of line n by scanning from the closest known anchor, forward or backward. If n
// is past the end, the last line is returned, so callers must compare the line they get with the
// one they asked for.
TLargeFileIndex::TAnchor TLargeFileIndex::LocateText(int64_t n) {
    if (size_ == 0)
        return {};
    if (endCount_ && n > endCount_)
        n = endCount_;
    if (n < 1)
        n = 1;
    const int64_t kFar = INT64_MAX;
    // The caret anchor counts only if it was located for the present caret line; otherwise its
    // distance is made too large to win.
    const int64_t dCaret = caretLine_ == caret_.line ? Distance(n, caret_.line) : kFar;
    const int64_t dEnd = endCount_ ? Distance(n, endCount_) : kFar;
    const int64_t dFront = Distance(n, front_.line);
    const int64_t dCurrent = Distance(n, current_.line);
    const int64_t dFirst = n - 1;
    TAnchor start;
    if (dCaret < dEnd && dCaret < dFront && dCaret < dCurrent && dCaret < dFirst)
        start = caret_;
    else if (dEnd < dFront && dEnd < dCurrent && dEnd < dFirst)
        start = {endOffset_, endCount_};
    else if (dFront < dCurrent && dFront < dFirst)
        start = front_;
    else if (dCurrent > dFirst)
        start = TAnchor{};
    else
        start = current_;
    TAnchor at = start;
    if (n > start.line) {
        bool hitEnd = false;
        at = ScanForward(start, n, -1, hitEnd);
    } else if (n < start.line) {
        at = ScanBackward(start, n);
    }
    current_ = at;
    if (caretLine_ == at.line)
        caret_ = at;
    // Until the end is known, front_ is the furthest line start reached and must only move
    // forward, since CountStep goes on from it. After that it is free to serve as a second recent
    // place: the one this lookup started from.
    if (!endCount_) {
        if (at.line > front_.line)
            front_ = at;
    } else if (at.line != start.line) {
        front_ = start;
    }
    return at;
}

// Counts lines for about maxBytes bytes and returns true if there is more to count. A false means
// the count is known, or that there is nothing to count: hex mode or an empty file.
bool TLargeFileIndex::CountStep(int64_t maxBytes) {
    if (hex_ || endCount_ || size_ == 0)
        return false;
    // The front anchor is the last line start counted; countScan_ how far into that line
    // an earlier slice has looked without finding its end.
    int64_t pos = std::max(countScan_, front_.offset);
    int64_t budget = std::max<int64_t>(maxBytes, 1);
    while (budget > 0) {
        // Counting reads runs of the file past the block cache, each counted at once. A run
        // never ends in the CR of a CR LF, and one never starts at the LF of a CR LF already
        // counted: line ends are taken whole.
        const int64_t want = std::min<int64_t>({budget, size_ - pos, kCountRead});
        const ssize_t got =
            want > 0 ? pread(fileno(file_), countBuffer_.data(), size_t(want), off_t(pos)) : 0;
        size_t n = got > 0 ? size_t(got) : 0;
        const uint8_t* p = countBuffer_.data();
        if (n > 0 && p[n - 1] == '\r')
            --n; // what follows it is not read yet
        if (n > 0) {
            // Runs without line ends (a sparse file's zeros) are passed over at once.
            const bool ends = std::memchr(p, '\n', n) || std::memchr(p, '\r', n);
            if (const int64_t lines = ends ? CountLineEnds(p, n) : 0) {
                const auto* lf = static_cast<const uint8_t*>(memrchr(p, '\n', n));
                const auto* cr = static_cast<const uint8_t*>(memrchr(p, '\r', n));
                front_ = {pos + (std::max(lf, cr) + 1 - p), front_.line + lines};
            }
            pos += int64_t(n);
            budget -= int64_t(n);
            continue;
        }
        // Reached when the run gave nothing to count: at the end of the file, after a failed read,
        // or when it was a single CR. NextLineStart can look past that CR for its LF, and also
        // settles whether this is the end.
        bool limited = false;
        const int64_t next = NextLineStart(pos, budget, limited);
        if (next >= 0) {
            budget -= next - pos;
            front_ = {next, front_.line + 1};
            pos = next;
            continue;
        }
        if (limited) {
            // The budget ran out inside a line; the next slice goes on from here instead of from
            // the line's start.
            countScan_ = pos + budget;
            return true;
        }
        endCount_ = front_.line;
        endOffset_ = front_.offset;
        return false;
    }
    countScan_ = pos;
    return true;
}

// Fills line_ with the text from start up to its line end, cut at kLineMax characters. Zero bytes
// become spaces, and a 0x1A that is the very last byte of the file is not shown.
void TLargeFileIndex::ServeText(int64_t start) {
    line_.clear();
    int64_t pos = start;
    while (pos <= last_ && int(line_.size()) < kLineMax) {
        int c = ByteAt(pos);
        if (c == '\r' || c == '\n')
            break;
        if (c == 0x1A && pos == last_)
            break;
        line_.push_back(c == 0 ? ' ' : char(c));
        ++pos;
    }
}

void TLargeFileIndex::ServeHex(int64_t offset) {
    const int d = hexDigits_;
    // The row is d offset digits, two spaces, 16 groups of two digits and a space, two more spaces
    // and 16 characters. With 8 digits the hex starts at column 10, the characters at 59, and the
    // length is 75. A short last row keeps its spaces, so the columns stay aligned.
    line_.assign(size_t(d + 67), ' ');
    for (int i = 0; i < d; ++i)
        line_[size_t(d - 1 - i)] = kHexDigits[(offset >> (4 * i)) & 15];
    for (int k = 0; k < 16 && offset + k <= last_; ++k) {
        const int c = ByteAt(offset + k);
        line_[size_t(d + 2 + 3 * k)] = kHexDigits[(c >> 4) & 15];
        line_[size_t(d + 3 + 3 * k)] = kHexDigits[c & 15];
        line_[size_t(d + 51 + k)] = c >= 0x20 && c <= 0x7F ? char(c) : '.';
    }
}

// Returns a reference to the one shared line_, which the next call for another line or a text
// search step overwrites. A line outside the file gives an empty string.
const std::string& TLargeFileIndex::GetLine(int64_t line) {
    if (line == cachedLine_ && cachedLine_ > 0)
        return line_;
    line_.clear();
    // Stays -1 until the line is really served, so an empty answer for a missing line is not
    // cached as that line.
    cachedLine_ = -1;
    if (line < 1 || size_ == 0 || (endCount_ && line > endCount_))
        return line_;
    if (hex_) {
        ServeHex(LocateHex(line).offset);
    } else {
        const TAnchor at = LocateText(line);
        if (at.line != line)
            return line_; // beyond the end that the search just found
        ServeText(at.offset);
    }
    cachedLine_ = line;
    return line_;
}

int64_t TLargeFileIndex::LineRange(int64_t n) {
    if (size_ == 0)
        return 1;
    if (hex_ || endCount_) {
        const int64_t count = hex_ ? Rows() + 1 : endCount_;
        return count < n ? count : n;
    }
    // Looking the line up either proves that it exists or runs into the end, which sets endCount_
    // for the test below.
    if (n > front_.line)
        LocateText(n);
    return endCount_ && endCount_ < n ? endCount_ : n;
}

void TLargeFileIndex::BeginHexSearch(const std::string& text, uint8_t flags, int64_t caretLine) {
    match_ = TMatch{};
    needle_ = text;
    backward_ = (flags & 0x04) != 0;
    caseSensitive_ = (flags & 0x08) != 0;
    searching_ = !needle_.empty() && size_ > 0;
    if (!searching_)
        return;
    if (!caseSensitive_)
        for (char& c : needle_)
            c = char(AnsiUpperChar(uint8_t(c)));
    const int64_t len = int64_t(needle_.size());
    if (flags & 0x40) {
        pos_ = backward_ ? last_ : 0;
    } else {
        const int64_t row = (std::max<int64_t>(caretLine, 1) - 1) * 16;
        pos_ = backward_ ? row - 1 : row + 16;
    }
    // Forward the candidate is the match's start, backward its end.
    limit_ = backward_ ? len - 1 : last_ - (len - 1);
}

// Tries up to maxBytes candidate positions, each compared in full, and returns true when the
// search is over. Whether it found anything is told by match_, which BeginHexSearch has emptied.
bool TLargeFileIndex::StepHexSearch(int64_t maxBytes) {
    if (!searching_)
        return true;
    const int64_t len = int64_t(needle_.size());
    auto same = [&](int64_t at, int64_t k) {
        int c = ByteAt(at);
        if (!caseSensitive_ && c > 32)
            c = AnsiUpperChar(uint8_t(c));
        return c == uint8_t(needle_[size_t(k)]);
    };
    for (int64_t n = 0; n < maxBytes; ++n) {
        if (backward_ ? pos_ < limit_ : pos_ > limit_) {
            searching_ = false;
            return true;
        }
        const int64_t start = backward_ ? pos_ - (len - 1) : pos_;
        int64_t k = 0;
        while (k < len && same(start + k, k))
            ++k;
        if (k == len) {
            match_ = {start, start + len - 1};
            searching_ = false;
            return true;
        }
        pos_ += backward_ ? -1 : 1;
    }
    return false;
}

void TLargeFileIndex::BeginTextSearch(const std::string& text, uint8_t flags, TTextPos from) {
    textFound_ = false;
    textText_ = text;
    textFlags_ = flags;
    textToEnd_ = false;
    textScan_ = -1;
    textStepBack_ = false;
    const bool backward = flags & kFindBackward;
    if (flags & kFindEntire)
        from = backward ? TTextPos{kUnknownCount, 0x7FFF} : TTextPos{1, 1};
    textSearch_.Begin(text, flags, from);
    if (hex_ || size_ == 0 || textSearch_.Done()) {
        textSearch_.Stop();
        return;
    }
    // Backward from the end of a file not yet counted: the slices count it first.
    if (backward && (flags & kFindEntire) && !endCount_) {
        textToEnd_ = true;
        return;
    }
    textAt_ = LocateText(from.line);
    // From beyond the end: backward from the end of the last line, forward nothing.
    if (textAt_.line != from.line) {
        if (backward)
            textSearch_.Begin(text, flags, {textAt_.line, 0x7FFF});
        else
            textSearch_.Stop();
    }
}

// Each pass of the loop does one of three things: with textStepBack_ set it looks for the start of
// the previous line, with textScan_ below 0 it examines the line at textAt_, and otherwise it
// seeks the next line start from textScan_. This state is kept in members, so a slice can stop
// inside a very long line and go on there.
bool TLargeFileIndex::StepTextSearch(int64_t maxBytes) {
    int64_t budget = std::max<int64_t>(maxBytes, 1);
    if (textToEnd_) {
        if (CountStep(budget))
            return false;
        textToEnd_ = false;
        textSearch_.Begin(textText_, textFlags_, {endCount_, 0x7FFF});
        textAt_ = LocateText(endCount_);
        return textSearch_.Done();
    }
    const bool backward = textSearch_.Backward();
    while (!textSearch_.Done() && budget > 0) {
        if (textStepBack_) {
            // Back to the start of the line before, as far as the budget reaches.
            bool limited = false;
            const int64_t end = PreviousLineEnd(textBack_, budget, limited);
            if (limited) {
                // The budget bytes just searched hold no line end, so the next slice starts below
                // them.
                textBack_ -= budget;
                return false;
            }
            budget -= textBack_ - end;
            textAt_ = {end + 1, textAt_.line - 1};
            if (textAt_.offset == 0)
                textAt_.line = 1;
            textStepBack_ = false;
            continue;
        }
        if (textScan_ < 0) {
            // The line at textAt_ is looked at whole (its first kLineMax characters).
            ServeText(textAt_.offset);
            // line_ now holds the searched line, so GetLine must not take it for the one it had
            // cached.
            cachedLine_ = -1;
            // The extra 1 makes empty lines cost something too, so a long run of them still uses
            // up the slice.
            budget -= int64_t(line_.size()) + 1;
            if ((textFound_ = textSearch_.Look(line_)))
                break;
            textScan_ = textAt_.offset;
            if (backward) {
                textScan_ = -1;
                if (textSearch_.Done())
                    break;
                if (textAt_.offset == 0) {
                    textAt_ = ScanBackward(textAt_, textAt_.line - 1);
                    continue;
                }
                textBack_ = BeforeLineEnd(textAt_.offset);
                textStepBack_ = true;
                continue;
            }
        }
        // The limit passed on must be positive, as NextLineStart takes a negative one for no
        // limit. textScan_ is already set, so the next slice does not examine this line again.
        if (budget <= 0)
            break;
        // Forward: on to the next line start, as far as the budget reaches.
        bool limited = false;
        const int64_t next = NextLineStart(textScan_, budget, limited);
        if (next < 0 && limited) {
            textScan_ += budget;
            return false;
        }
        if (next < 0) {
            if (!endCount_) {
                endCount_ = textAt_.line;
                endOffset_ = textAt_.offset;
            }
            textSearch_.Stop();
            break;
        }
        budget -= next - textScan_;
        textAt_ = {next, textAt_.line + 1};
        textScan_ = -1;
        // The search has passed every line end up to here, so CountStep need not count them again.
        if (!endCount_ && textAt_.line > front_.line)
            front_ = textAt_;
    }
    // The line where the search stopped becomes an anchor, so showing the text around it needs
    // only a short scan.
    if (textSearch_.Done())
        current_ = textAt_;
    return textSearch_.Done();
}
