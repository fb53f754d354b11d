/*
 * Prints the phonebook from a cursor that only moves forward: the position of the next entry and
 * the notes file still open from the last one. SetPrintParams measures the font, counts the lines
 * to fix the number of pages and rewinds the cursor, so it has to run before a page is asked for.
 * PrintPage goes on where the previous page stopped, or rewinds and lays out the earlier pages
 * without drawing. Counting and layout read notes through the same line reader, which keeps the
 * page count in step with the pages.
 */
#include "phonebook/phone_printout.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/res_strings.h"
#include "platform/sys/file_stream.h"
#include "platform/sys/host_files.h"

namespace {
constexpr uint16_t kStrFirstFieldTitle = 25;
constexpr int kLineSize = 256;
constexpr int kFieldsLeft = 5; // character widths before the first field
} // namespace

int PhonePrintPages(int lines, int linesPerPage) {
    if (linesPerPage < 2)
        return 0;
    // The titles take one line of every page and a part page counts whole: at 50 lines a page, 49
    // are left for entries, so 98 lines give 2 pages and 99 give 3.
    const int perPage = linesPerPage - 1;
    return (lines + perPage - 1) / perPage;
}

TPhonePrintout::TPhonePrintout(TPhoneBook& book, const int16_t* fields, int fieldCount)
    : TPrintout(book.FileName().c_str()), book_(book) {
    for (int i = 0; i < fieldCount && i < kPrintFields; ++i)
        if (fields[i] >= 0 && fields[i] < kPrintFields)
            fields_.push_back(fields[i]);
}

TPhonePrintout::~TPhonePrintout() {
    CloseNotes();
}

void TPhonePrintout::CloseNotes() {
    if (notes_)
        std::fclose(notes_);
    notes_ = nullptr;
}

bool TPhonePrintout::NextNotesLine(char* line, size_t size) {
    // With the callers' 256-byte buffer fgets stops after 255 characters, so a longer notes line
    // comes back in pieces, each counted and printed as a line of its own.
    if (!notes_ || !std::fgets(line, int(size), notes_))
        return false;
    // Only a real line end goes; a piece of a longer line keeps its last character.
    size_t n = std::strlen(line);
    if (n > 0 && line[n - 1] == '\n') {
        line[--n] = 0;
        if (n > 0 && line[n - 1] == '\r')
            line[--n] = 0;
    }
    return true;
}

// Only a plain file: a pipe or a device named as the notes could wait for ever.
static std::FILE* OpenNotes(const TPhoneEntry& e) {
    // The field may be full with no NUL, so its size bounds the length.
    const std::string path = std::string(e.MEMOFILE, strnlen(e.MEMOFILE, sizeof e.MEMOFILE));
    if (path.empty() || !hostfs::FileExists(path))
        return nullptr;
    return hostfs::OpenStream(path, "r");
}

int TPhonePrintout::CountLines() {
    int n = 0;
    char line[kLineSize];
    for (int p = 0; p < book_.Count(); ++p) {
        // Counted before the entry is read, because LayoutPage gives an unreadable entry its line
        // too.
        ++n;
        TPhoneEntry e{};
        if (!book_.GetEntry(p, e))
            continue;
        notes_ = OpenNotes(e);
        while (NextNotesLine(line, sizeof line))
            ++n;
        CloseNotes();
    }
    return n;
}

void TPhonePrintout::SetPrintParams(TPrintDC* dc, TSize pageSize) {
    TPrintout::SetPrintParams(dc, pageSize);
    // The job has ended.
    if (!dc) {
        CloseNotes();
        return;
    }
    const TTextMetrics tm = dc->GetTextMetrics();
    lineHeight_ = std::max(1, tm.tmHeight);
    charWidth_ = std::max(1, tm.tmAveCharWidth);
    if (tm.tmMaxCharWidth != tm.tmAveCharWidth)
        charWidth_ = charWidth_ * 3 / 2;
    linesPerPage_ = pageSize.cy / lineHeight_;
    tooSmall_ = linesPerPage_ < 2;
    pages_ = PhonePrintPages(CountLines(), linesPerPage_);
    Restart();
}

bool TPhonePrintout::HasPage(int page) {
    return page >= 1 && page <= pages_;
}

void TPhonePrintout::Restart() {
    CloseNotes();
    next_ = 0;
    lastPage_ = 0;
}

void TPhonePrintout::PrintPage(int page, TRect&, unsigned) {
    if (!HasPage(page))
        return;
    // Page 3 after page 2 continues at the cursor; page 2 again rewinds and lays out page 1 unseen
    // to find where page 2 begins.
    if (page != lastPage_ + 1) {
        Restart();
        for (int p = 1; p < page; ++p)
            LayoutPage(false);
    }
    LayoutPage(true);
    lastPage_ = page;
}

void TPhonePrintout::LayoutPage(bool draw) {
    int y = 0;
    auto fieldsLine = [&](auto text) {
        int x = kFieldsLeft * charWidth_;
        for (int16_t f : fields_) {
            if (draw)
                DC->TextOut(x, y, text(f));
            x += (PrintFieldWidth(f) + 1) * charWidth_;
        }
    };
    fieldsLine(
        [](int16_t f) { return std::string(LoadResString(uint16_t(kStrFirstFieldTitle + f))); });
    char line[kLineSize];
    for (int l = 1; l < linesPerPage_; ++l) {
        y += lineHeight_;
        if (notes_) {
            if (NextNotesLine(line, sizeof line)) {
                if (draw)
                    DC->TextOut(0, y, line);
                continue;
            }
            // The notes ended without using this line, so the next entry goes on it.
            CloseNotes();
        }
        if (next_ >= book_.Count())
            return;
        if (!book_.GetEntry(next_, entry_))
            entry_ = TPhoneEntry{};
        if (draw)
            DC->TextOut(0, y, std::to_string(next_ + 1));
        fieldsLine([this](int16_t f) {
            char text[kFieldTextSize] = {};
            PrintFieldText(entry_, text, f);
            return std::string(text);
        });
        ++next_;
        // Opened now but read from the next line on, so notes can run over onto the following
        // page.
        notes_ = OpenNotes(entry_);
    }
}
