// The large-file viewer's reading of a file: the file stays open and is read in 4096-byte
// blocks through a small cache; a line is located by scanning from the nearest position
// whose line number is known. Text lines end at CR, CR LF or LF. Hex rows are 16 bytes.
// Offsets, block numbers, line and row counts are 64-bit. No window system.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ui/text_edit_model.h"

class TLargeFileIndex {
public:
    static constexpr int kBlockSize = 4096;
    static constexpr int kLineMax = 1023; // characters of a text line served
    // The line count the control is told while the file's count is unknown.
    static constexpr int64_t kUnknownCount = 0x7FFFFFFF;

    // blocks below 2 or above 500 are taken as 16.
    explicit TLargeFileIndex(int blocks = 16, bool hex = false);
    ~TLargeFileIndex();
    TLargeFileIndex(const TLargeFileIndex&) = delete;
    TLargeFileIndex& operator=(const TLargeFileIndex&) = delete;

    // Opens the file for reading; 0, or the error number with the previous file kept.
    int Open(const std::string& path);
    bool IsOpen() const { return file_ != nullptr; }
    const std::string& FileName() const { return name_; }
    int64_t FileSize() const { return size_; }

    bool HexMode() const { return hex_; }
    // Switches the mode (the two counts swap); false when it was already so.
    bool SetHexMode(bool on);
    // What the control is told: the lines it may ask for.
    int64_t ControlLineCount() const;
    // The total count of the current mode; 0 while unknown (text mode).
    int64_t KnownCount() const { return endCount_; }
    int64_t Rows() const { return (size_ + 15) / 16; }

    // The text of a 1-based line (text or hex row); "" below 1, past a known count, for an
    // empty file. Valid until the next call.
    const std::string& GetLine(int64_t line);
    // The line-range request: the highest usable line up to n (locating line n in text
    // mode while the count is unknown, which may find the end).
    int64_t LineRange(int64_t n);
    // Counts lines in slices: scans at most maxBytes past the front anchor; false when the
    // count is known (nothing more to do).
    bool CountStep(int64_t maxBytes);

    // The caret's line, so that returning to it is cheap.
    void SetCaretLine(int64_t line) { caretLine_ = line; }

    // The hex search: flags 0x04 backward, 0x08 case sensitive, 0x40 whole file. A search
    // runs in slices: Begin, then Step until it reports done.
    struct TMatch {
        int64_t start = -1, end = -1; // byte offsets, inclusive
    };
    void BeginHexSearch(const std::string& text, uint8_t flags, int64_t caretLine);
    // Compares at most maxBytes positions; true when the search has ended.
    bool StepHexSearch(int64_t maxBytes);
    const TMatch& HexMatch() const { return match_; }
    // Selection columns of a match in the character columns of its rows.
    int HexCharColumn() const { return hexDigits_ + 51; }
    int HexDigits() const { return hexDigits_; }

    // The text search over the text lines (flags as the hex search's), from a position: it
    // runs in slices too, Begin, then Step until it reports done. Backward from the end of
    // a file not yet counted, the slices count the lines first.
    void BeginTextSearch(const std::string& text, uint8_t flags, TTextPos from);
    // Reads about maxBytes of the file (a line's served characters at least); true when the
    // search has ended.
    bool StepTextSearch(int64_t maxBytes);
    // Whether the ended search found the text, and where.
    bool TextFound() const { return textFound_; }
    const TLineSearch& TextSearch() const { return textSearch_; }

private:
    struct TSlot {
        int64_t block = -1;
        int valid = 0;
        uint32_t age = 0;
        std::vector<uint8_t> data;
    };
    struct TAnchor {
        int64_t offset = 0;
        int64_t line = 1;
    };

    void Reset();
    // The byte at the offset (0x1A past the end).
    int ByteAt(int64_t offset);
    const TSlot& LoadBlock(int64_t block);
    TAnchor LocateText(int64_t n);
    TAnchor LocateHex(int64_t n) const;
    // From an anchor forward to line n or the end; returns the anchor reached, sets the
    // count when the end came first.
    TAnchor ScanForward(TAnchor from, int64_t n, int64_t maxBytes, bool& hitEnd);
    TAnchor ScanBackward(TAnchor from, int64_t n);
    // The last CR or LF at or before p, or -1; with a limit, looking at no more than that
    // many bytes (limited then tells that it stopped short, returning -1).
    int64_t PreviousLineEnd(int64_t p, int64_t limit, bool& limited);
    int64_t PreviousLineEnd(int64_t p) {
        bool limited = false;
        return PreviousLineEnd(p, -1, limited);
    }
    // The byte before the line end that ends the line before the one at offset.
    int64_t BeforeLineEnd(int64_t offset);
    // Offset just past the line end at or after offset, or -1 at the end of the file.
    int64_t NextLineStart(int64_t offset, int64_t limit, bool& limited);
    void ServeText(int64_t start);
    void ServeHex(int64_t offset);

    std::string name_;
    std::FILE* file_ = nullptr;
    int64_t size_ = 0, last_ = -1;
    std::vector<TSlot> slots_;
    uint32_t age_ = 0;
    bool hex_ = false;
    int hexDigits_ = 8;
    std::string line_;
    int64_t cachedLine_ = -1;
    TAnchor current_, caret_, front_;
    int64_t caretLine_ = 0;
    int64_t endCount_ = 0, otherCount_ = 0, endOffset_ = 0;
    int64_t countScan_ = 0;
    static constexpr int64_t kCountRead = 1 << 16;
    std::vector<uint8_t> countBuffer_ = std::vector<uint8_t>(kCountRead);

    // Hex search state.
    std::string needle_;
    bool backward_ = false, caseSensitive_ = false, searching_ = false;
    int64_t pos_ = 0, limit_ = 0;
    TMatch match_;

    // Text search state: the line being looked at and, forward, how far the search for its
    // end has read (-1 before it is looked at); backward, while stepping back to the line
    // before it, where the search for that line's start goes on.
    TLineSearch textSearch_;
    std::string textText_;
    uint8_t textFlags_ = 0;
    bool textFound_ = false, textToEnd_ = false;
    TAnchor textAt_;
    int64_t textScan_ = -1;
    bool textStepBack_ = false;
    int64_t textBack_ = -1;
};
