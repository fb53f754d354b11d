// The phonebook on paper: one line per entry with the chosen print fields, each entry
// followed by the lines of its notes file, the field titles at the top of every page.
#pragma once
#include <cstdint>
#include <cstdio>
#include <vector>

#include "phonebook/phone_book.h"
#include "platform/ui/printing.h"

// The pages n lines take at that many lines a page, one of them the titles; 0 when a
// page holds fewer than 2 lines.
int PhonePrintPages(int lines, int linesPerPage);

class TPhonePrintout : public TPrintout {
public:
    TPhonePrintout(TPhoneBook& book, const int16_t* fields, int fieldCount);
    ~TPhonePrintout() override;
    void SetPrintParams(TPrintDC* dc, TSize pageSize) override;
    bool HasPage(int page) override;
    void PrintPage(int page, TRect& rect, unsigned flags) override;
    int PageCount() const { return pages_; }
    int LinesPerPage() const { return linesPerPage_; }
    // Whether the page held too few lines to print anything (then there are no pages).
    bool PageTooSmall() const { return tooSmall_; }
    // Every entry's line plus the lines of its notes file.
    int CountLines();

private:
    void Restart();
    void LayoutPage(bool draw);
    // The next line of the open notes file without its line end; false at its end.
    bool NextNotesLine(char* line, size_t size);
    void CloseNotes();

    std::vector<int16_t> fields_;
    TPhoneBook& book_;
    TPhoneEntry entry_{};
    std::FILE* notes_ = nullptr;
    int next_ = 0;
    int pages_ = 0;
    int lastPage_ = -1;
    int lineHeight_ = 1, charWidth_ = 1, linesPerPage_ = 0;
    bool tooSmall_ = false;
};
