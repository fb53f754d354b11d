// The phonebook window on a full book of 4096 entries, as the user runs it: Phonebook >
// Directory opening the window, a sort on three fields through the Sort dialog, and Tag All
// of the Find dialog tagging every entry. Then the entry icons' decoder against Qt's ICO
// reader on the program's own icon files, in the same run.
#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/icon_file.h"
#include "bench/bench_app.h"
#include "phonebook/entry_icons.h"
#include "phonebook/phone_book.h"
#include "phonebook/phone_dialogs.h"
#include "phonebook/phone_views.h"
#include "phonebook/phone_window.h"
#include "platform/sys/host_files.h"
#include "platform/ui/controls.h"
#include "platform/ui/frame_window.h"
#include "tests/support/ui_test_support.h"

namespace {

using TClock = std::chrono::steady_clock;

constexpr int kEntries = 4096;
// The Sort dialog's fields: service name, emulation, primary number.
constexpr int kSortFields[] = {0, 10, 1};
// The field the book is put out of order by between sorts: the user id.
constexpr int16_t kScrambleField = 7;

// A full book made through the phonebook's own calls: names, emulations and user ids
// repeat and mix, so the sort needs all three fields.
const std::string& FullBook() {
    static const std::string path = [] {
        SetProgramDataFolder(ZV_DATA_DIR);
        const std::string file = BenchDir().File("full.phn");
        TPhoneBook book(DefaultEntryIcon());
        if (!book.OpenPhoneBook(file))
            return std::string();
        while (book.Count() > 0)
            book.DeleteEntry(0);
        unsigned noise = 11;
        for (int i = 0; i < kEntries; ++i) {
            noise = noise * 1103515245u + 12345u;
            TPhoneEntry e{};
            std::snprintf(e.SYSTEMNAME, sizeof e.SYSTEMNAME, "Board %02u Online",
                          (noise >> 16) % 64);
            std::snprintf(e.NUMBER[0], sizeof e.NUMBER[0], "555-%04u", (noise >> 8) % 10000);
            std::snprintf(e.USERID, sizeof e.USERID, "user%08x", noise);
            std::strcpy(e.DEVICE, "-Default-");
            e.EMULATION = int16_t(noise >> 29);
            e.PROTOCOL = 7;
            e.RETRIES = 3;
            if (book.InsertEntry(e, i) < 0)
                return std::string();
        }
        book.Close();
        return file;
    }();
    return path;
}

// The program's phonebook window opened on the full book as Phonebook > Directory does.
TPhoneWindow* OpenDirectory() {
    std::strcpy(Settings().Config.DefaultPhonebook, FullBook().c_str());
    PhonebookDirectoryCommand(nullptr);
    Settle();
    TPhoneFrameWindow* frame = PhoneWindowPointer();
    return frame && frame->Client()->Book().Count() == kEntries ? frame->Client() : nullptr;
}

void CloseDirectory() {
    if (PhoneWindowPointer())
        PhoneWindowPointer()->Destroy();
    Settle();
    DeleteClosedWindows();
    if (ProgramPhoneBook())
        ProgramPhoneBook()->Close();
}

bool Prepare(benchmark::State& state) {
    BenchApp();
    Settings().Config.PhonebookView = 503; // the list with the entries' icons
    if (FullBook().empty()) {
        state.SkipWithError("the book could not be made");
        return false;
    }
    return true;
}

void BM_DirectoryOpens4096Entries(benchmark::State& state) {
    if (!Prepare(state))
        return;
    for (auto _ : state) {
        TPhoneWindow* window = OpenDirectory();
        state.PauseTiming();
        if (!window)
            state.SkipWithError("the phonebook window did not open on the book");
        CloseDirectory();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DirectoryOpens4096Entries)->Unit(benchmark::kMillisecond)->UseRealTime();

// The time from the Sort button to the window showing the new order.
TClock::time_point gSortPressed;

void SortOnThreeFields(void*) {
    HWND dialog = ActiveModalDialog();
    HWND chosen = GetDlgItem(dialog, 111);
    while (SendMessage(chosen, LB_GETCOUNT) > 0) { // the fields of the last sort go back
        SendMessage(chosen, LB_SETCURSEL, 0);
        ClickButton(dialog, 151);
    }
    for (int field : kSortFields) { // the left list holds every field in field order
        SendMessage(GetDlgItem(dialog, 110), LB_SETCURSEL, WPARAM(field));
        ClickButton(dialog, 150);
    }
    SendMessage(GetDlgItem(dialog, 101), BM_SETCHECK, BST_CHECKED); // ascending
    SendMessage(GetDlgItem(dialog, 102), BM_SETCHECK, BST_UNCHECKED);
    gSortPressed = TClock::now();
    ClickButton(dialog, 106);
}

// Each sort starts from a book out of order and freshly opened, so its entries are read
// from the file as after Directory.
void BM_SortDialogSorts4096EntriesOnThreeFields(benchmark::State& state) {
    if (!Prepare(state))
        return;
    TPhoneWindow* window = OpenDirectory();
    if (!window) {
        state.SkipWithError("the phonebook window did not open on the book");
        return;
    }
    TPhoneBook& book = window->Book();
    const std::string file = book.FileName();
    bool ordered = true;
    for (auto _ : state) {
        book.SortPhoneBook(&kScrambleField, 1, 1);
        window->OpenBook(file);
        Settle();
        WhenModal(SortOnThreeFields, nullptr);
        window->CmSort();
        Settle();
        const auto done = TClock::now();
        state.SetIterationTime(std::chrono::duration<double>(done - gSortPressed).count());
        for (int p = 1; ordered && p < kEntries; ++p) {
            const TPhoneEntry* a = book.EntryAt(p - 1);
            const TPhoneEntry* b = book.EntryAt(p);
            int c = 0;
            for (int field : kSortFields)
                if (a && b && !c)
                    c = CompareField(*a, *b, field);
            ordered = a && b && c <= 0;
        }
    }
    if (!ordered)
        state.SkipWithError("the book was not sorted on the three fields");
    CloseDirectory();
}
BENCHMARK(BM_SortDialogSorts4096EntriesOnThreeFields)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// Tag All of the Find dialog: with a text every entry holds (all 4096 tagged and selected),
// and with one about a sixth of them hold, scattered over the book.
struct TTagAllCase {
    const char* text;
    bool all;
};
constexpr TTagAllCase kTagAllCases[] = {{"555-", true}, {"Board 1", false}};

void BM_FindTagAll(benchmark::State& state) {
    const TTagAllCase& c = kTagAllCases[state.range(0)];
    if (!Prepare(state))
        return;
    TPhoneWindow* window = OpenDirectory();
    if (!window) {
        state.SkipWithError("the phonebook window did not open on the book");
        return;
    }
    // The book out of order again, so the hits of the partial text lie scattered.
    window->Book().SortPhoneBook(&kScrambleField, 1, 1);
    window->ReloadView();
    window->CmFind();
    HWND find = window->FindDialog() ? window->FindDialog()->GetHandle() : nullptr;
    if (!find) {
        state.SkipWithError("no find dialog");
        CloseDirectory();
        return;
    }
    SetWindowText(GetDlgItem(find, 102), c.text);
    size_t selected = 0;
    for (auto _ : state) {
        state.PauseTiming();
        window->View()->SelectAll(false);
        Settle();
        state.ResumeTiming();
        ClickButton(find, 106);
        Settle();
        selected = window->View()->Selection().size();
    }
    if (c.all ? selected != size_t(kEntries) : (selected == 0 || selected >= size_t(kEntries)))
        state.SkipWithError("Tag All did not select the entries holding the text");
    state.counters["tagged"] = double(selected);
    CloseDirectory();
}
BENCHMARK(BM_FindTagAll)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's icon files (each a 32x32 and a 16x16 image in 16 and 256 colours, the
// 32x32 16-colour one first, which is the one both readers take).
std::vector<std::string> IconFiles() {
    std::vector<std::string> files;
    for (const auto& f : std::filesystem::directory_iterator(ZV_DATA_DIR))
        if (f.path().extension() == ".ico") {
            std::string bytes;
            if (hostfs::ReadWholeFile(f.path().string(), bytes))
                files.push_back(std::move(bytes));
        }
    return files;
}

// Ours and Qt's on the same bytes in each iteration; the time is ours, the counter ratio is
// Qt's time over ours (above 1: ours is faster).
void BM_IconDecoderAgainstQtIcoReader(benchmark::State& state) {
    BenchApp();
    const std::vector<std::string> files = IconFiles();
    if (files.empty()) {
        state.SkipWithError("no icon files");
        return;
    }
    std::vector<QByteArray> qtFiles;
    for (const std::string& f : files)
        qtFiles.emplace_back(f.data(), qsizetype(f.size()));
    constexpr int kRounds = 50;
    double ours = 0, qt = 0;
    bool same = true;
    for (auto _ : state) {
        const auto start = TClock::now();
        for (int r = 0; r < kRounds; ++r)
            for (const std::string& f : files) {
                TIconImage icon = IconFromIcoBytes(f);
                benchmark::DoNotOptimize(icon.argb.data());
                same = same && icon.width == kSystemIconSize;
            }
        const auto middle = TClock::now();
        for (int r = 0; r < kRounds; ++r)
            for (QByteArray& f : qtFiles) {
                QBuffer buffer(&f);
                buffer.open(QIODevice::ReadOnly);
                QImageReader reader(&buffer, "ico");
                QImage image = reader.read();
                benchmark::DoNotOptimize(image.constBits());
                same = same && image.width() == kSystemIconSize;
            }
        const auto end = TClock::now();
        const double o = std::chrono::duration<double>(middle - start).count();
        ours += o;
        qt += std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(o);
    }
    if (!same)
        state.SkipWithError("a reader did not give the 32x32 image");
    const double decodes = double(state.iterations()) * kRounds * double(files.size());
    state.counters["ours_us"] = ours / decodes * 1e6;
    state.counters["qt_us"] = qt / decodes * 1e6;
    state.counters["ratio"] = ours > 0 ? qt / ours : 0;
}
BENCHMARK(BM_IconDecoderAgainstQtIcoReader)->Unit(benchmark::kMicrosecond)->UseManualTime();

} // namespace
