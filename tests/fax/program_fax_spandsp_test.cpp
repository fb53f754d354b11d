// The program sends a fax end to end: a phonebook fax entry dialed by the terminal window's
// dialer, or a manual fax typed into Fax > Send, its document rasterised and sent over COM1.
// Over class 1 COM1 is a pty whose far side is spandsp's T.31 modem and T.30 terminal
// (tests/fax/spandsp/t31_harness.c): the terminal's TIFF, read back by tifftopnm, holds the
// rasterised pages row for row. Over class 2 it is the class 2 double's pty: the pages it
// keeps, read back by g3topbm, are the rasterised pages.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/main_frame.h"
#include "app/settings.h"
#include "app/zvwin_program.h"
#include "fax/fax_files.h"
#include "fax/fax_page_data.h"
#include "fax/fax_session.h"
#include "fax/t4_coder.h"
#include "phonebook/dialer.h"
#include "phonebook/entry_icons.h"
#include "phonebook/phone_book.h"
#include "platform/sys/host_files.h"
#include "terminal/main_window.h"
#include "tests/fax/spandsp_harness.h"
#include "tests/fax/t4_test_support.h"
#include "tests/support/class2_fax_modem.h"
#include "tests/support/program_on_pty.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

using TRows = std::vector<std::vector<uint8_t>>;

// The pages of a rasterised file as rows of bits, 1 black (as PBM has them).
std::vector<TRows> RasterPages(const std::string& path) {
    fax::TRasterFaxReader reader;
    EXPECT_TRUE(reader.Open(path)) << path;
    std::vector<TRows> pages(1);
    for (;;) {
        const fax::TRasterRecord r = reader.Next();
        if (r == fax::TRasterRecord::kLine) {
            // The line's code begins after its EOL; decoded, white is 1.
            const std::span<const uint8_t> code = reader.Line();
            const std::vector<uint8_t> line(code.begin(), code.end());
            const std::vector<size_t> eols = faxtest::FindEols(line);
            EXPECT_FALSE(eols.empty());
            const faxtest::TRow decoded = faxtest::DecodeAt(line, eols.empty() ? 0 : eols.front());
            std::vector<uint8_t> row(decoded.begin(), decoded.end());
            for (uint8_t& b : row)
                b = uint8_t(~b);
            pages.back().push_back(std::move(row));
            continue;
        }
        if (r != fax::TRasterRecord::kPageEnd)
            break;
        pages.emplace_back();
    }
    return pages;
}

// The images of a stream of raw PBMs (what tifftopnm writes for a TIFF of several pages).
std::vector<TRows> PbmImages(const std::string& bytes) {
    std::vector<TRows> images;
    size_t at = 0;
    while (at < bytes.size()) {
        int width = 0, height = 0, used = 0;
        if (std::sscanf(bytes.c_str() + at, "P4 %d %d%n", &width, &height, &used) != 2)
            break;
        at += size_t(used) + 1; // one blank after the height
        const size_t stride = size_t(width + 7) / 8;
        if (at + stride * size_t(height) > bytes.size())
            break;
        TRows rows;
        for (int r = 0; r < height; ++r, at += stride)
            rows.emplace_back(bytes.begin() + long(at), bytes.begin() + long(at + stride));
        images.push_back(std::move(rows));
    }
    return images;
}

// What Fax > Send is given: the number typed, the document chosen, the resolution; the
// configured cover sheet (cover.sht in the start folder) comes first.
struct TManualFax {
    std::string document;
    bool fine = false;
};

void FillManualFax(void* data) {
    const TManualFax& fax = *static_cast<TManualFax*>(data);
    HWND dialog = ActiveModalDialog();
    ASSERT_NE(dialog, nullptr);
    ChooseComboItem(dialog, 111, "-Default-");
    SetWindowText(GetDlgItem(dialog, 110), "5550100");
    SetWindowText(GetDlgItem(dialog, 101), "Pat");
    SetWindowText(GetDlgItem(dialog, 104), "Sam");
    SetWindowText(GetDlgItem(dialog, 103), "Letter");
    SetWindowText(GetDlgItem(dialog, 102), fax.document.c_str());
    SendMessage(GetDlgItem(dialog, 108), BM_SETCHECK, fax.fine ? BST_CHECKED : BST_UNCHECKED);
    ClickButton(dialog, IDOK);
}

class ProgramFaxTest : public TProgramTest {
protected:
    void Configure() override {
        Settings().Devices[0].DelayAfter = 0;
        Settings().Devices[0].FaxCapable = 1;
        std::strcpy(Settings().Config.FaxNumber, "5551234");
        const std::string in = dir_.File("in");
        std::strncpy(Settings().Config.FaxReceiveDir, in.c_str(),
                     sizeof Settings().Config.FaxReceiveDir - 1);
    }
    // The book: entry 1 a fax entry whose record sends document in fine resolution.
    void WriteBook(const std::string& document) {
        TPhoneBook book;
        ASSERT_EQ(book.OpenPhoneBook(dir_.File("zvwin.phn")), 1) << book.ErrorText();
        ASSERT_NE(book.FaxFile(), nullptr);
        TFaxSendRecord job;
        std::strcpy(job.to, "Pat");
        std::strcpy(job.from, "Sam");
        std::strcpy(job.subject, "Letter");
        std::strncpy(job.document, document.c_str(), sizeof job.document - 1);
        job.fine = 1;
        job.cover = 0;
        const int32_t id = book.FaxFile()->Add(job);
        ASSERT_GT(id, 0);
        TPhoneEntry e = DefaultPhoneEntry();
        std::strcpy(e.SYSTEMNAME, "Far Office");
        std::strcpy(e.NUMBER[0], "5550100");
        e.FAXONLY = 1;
        e.FAXRECORD = id;
        ASSERT_GE(book.InsertEntry(e, 0), 0);
        book.Close();
    }
    void Start(const std::string& com1) {
        TProgramTest::Start(com1);
        terminal_ = MainWindow();
        ASSERT_NE(terminal_, nullptr);
    }

    // A letter of lines enough for two pages.
    std::string WriteLetter() {
        const std::string doc = dir_.File("letter.txt");
        std::ofstream out(doc);
        for (int i = 1; i <= 90; ++i)
            out << "Line " << i << " of the letter\n";
        return doc;
    }
    void WriteCoverSheet() {
        std::ofstream(dir_.File("cover.sht")) << "To: @TO@\nFrom: @FROM@\nRe: @SUBJECT@\n";
    }
    // Fax > Send filled in and sent, the far side served until the dialer's run ends.
    void SendManualFax(TManualFax& fax, const std::function<void()>& serve = {}) {
        WhenModal(FillManualFax, &fax);
        frame_->SendMessage(WM_COMMAND, 304, 0);
        RunDialer(serve);
    }
    // Runs the program until the dialer's run ends, serving the far side (if any) all along:
    // the fax session waits dispatching messages, so a timer reaches it there too. The
    // rasterised file is deleted once sent: a copy is taken when the session shows.
    void RunDialer(const std::function<void()>& serve = {}) {
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (serve)
                serve();
            if (!raster_.empty() || !fax::CurrentFaxStatus())
                return;
            raster_ = FieldString(terminal_->FaxJob().rasterFile);
            std::error_code ec;
            std::filesystem::copy_file(raster_, dir_.File("sent.raster"), ec);
        });
        watch.start();
        ASSERT_EQ(DialingActive(), 1);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(200);
        while (DialingActive() && std::chrono::steady_clock::now() < end) {
            if (serve)
                serve();
            TestApp().PumpWaitingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        watch.stop();
        EXPECT_EQ(DialingActive(), 0) << "the dialer's run ends";
    }
    // The far side's pages are the rasterised pages, row for row, of these lengths.
    void ExpectPagesSent(const std::vector<TRows>& got, const std::vector<size_t>& rows) {
        const size_t pages = rows.size();
        ASSERT_FALSE(raster_.empty()) << "no fax session ran";
        EXPECT_EQ(hostfs::JoinPath(FaxSpoolFolder(), hostfs::FileNamePart(raster_)), raster_)
            << "rasterised in the private spool folder";
        EXPECT_FALSE(hostfs::FileExists(raster_)) << "the sent file is deleted";
        const std::vector<TRows> sent = RasterPages(dir_.File("sent.raster"));
        ASSERT_EQ(sent.size(), pages);
        ASSERT_EQ(got.size(), pages);
        for (size_t p = 0; p < pages; ++p) {
            EXPECT_EQ(sent[p].size(), rows[p]) << "page " << p << "'s length";
            ASSERT_EQ(got[p].size(), sent[p].size()) << "page " << p;
            for (size_t r = 0; r < got[p].size(); ++r)
                ASSERT_EQ(got[p][r], sent[p][r]) << "page " << p << " row " << r;
        }
    }

    // The harness's terminal took pages of rows each, ours, from our identifier.
    void ExpectTerminalGot(faxtest::THarness& harness, const std::string& tiff, int pages,
                           size_t rows) {
        const faxtest::THarnessResult result = faxtest::ParseResult(harness.Line());
        EXPECT_EQ(result.pages, pages);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.remote, "5551234") << "our identifier arrives";
        ExpectPagesSent(PbmImages(CommandOutput("tifftopnm '" + tiff + "' 2>/dev/null")),
                        std::vector<size_t>(size_t(pages), rows));
    }

    // The class 2 double took our identifier, was dialed the far number, and kept our pages,
    // of these lengths.
    void ExpectClass2ModemGot(const faxtest::TClass2FaxModem& modem,
                              const std::vector<size_t>& rows) {
        EXPECT_EQ(modem.LocalId(), "5551234") << "our identifier is set";
        const std::vector<std::string>& commands = modem.Commands();
        EXPECT_NE(std::find_if(commands.begin(), commands.end(),
                               [](const std::string& c) {
                                   return c.rfind("ATD", 0) == 0 &&
                                          c.find("5550100") != std::string::npos;
                               }),
                  commands.end())
            << "the far number is dialed";
        std::vector<TRows> got;
        for (size_t p = 0; p < modem.pages.size(); ++p) {
            const std::string page = dir_.File("page" + std::to_string(p) + ".g3");
            std::ofstream(page, std::ios::binary) << modem.pages[p];
            const std::vector<TRows> image =
                PbmImages(CommandOutput("g3topbm -reversebits '" + page + "' 2>/dev/null"));
            ASSERT_EQ(image.size(), 1u) << "page " << p;
            got.push_back(image.front());
        }
        ExpectPagesSent(got, rows);
    }

    TMainWindow* terminal_ = nullptr;
    std::string raster_;
};

TEST_F(ProgramFaxTest, AFaxEntrySendsTwoFinePagesToTheTerminal) {
    WriteBook(WriteLetter());
    const std::string tiff = dir_.File("received.tif");
    faxtest::THarness harness(tiff, 200);
    Start(harness.Line());

    terminal_->RunMacro("@DIAL ENTRY 1");
    RunDialer();
    ExpectTerminalGot(harness, tiff, 2, 2112);
}

TEST_F(ProgramFaxTest, FaxSendSendsTheCoverAndTheChosenDocumentToTheTerminal) {
    TManualFax fax{WriteLetter()};
    WriteCoverSheet();
    const std::string tiff = dir_.File("received.tif");
    faxtest::THarness harness(tiff, 200);
    Start(harness.Line());
    ASSERT_TRUE(MenuItemEnabled(*frame_, 304));

    SendManualFax(fax);
    ExpectTerminalGot(harness, tiff, 3, 1056);
}

// Fine mode chosen in the dialog: every page the terminal takes has the fine page's rows.
TEST_F(ProgramFaxTest, FaxSendInFineModeSendsFinePagesToTheTerminal) {
    TManualFax fax{WriteLetter(), true};
    WriteCoverSheet();
    const std::string tiff = dir_.File("received.tif");
    faxtest::THarness harness(tiff, 200);
    Start(harness.Line());

    SendManualFax(fax);
    ExpectTerminalGot(harness, tiff, 3, 2112);
}

// A fax entry to a class 2 fax modem: the double keeps the pages as they came (LSB first,
// escapes removed), each a page of T.4 lines that g3topbm reads.
TEST_F(ProgramFaxTest, AFaxEntrySendsTwoFinePagesThroughAClass2Modem) {
    WriteBook(WriteLetter());
    faxtest::TClass2FaxModem modem;
    Start(modem.DevicePath());

    terminal_->RunMacro("@DIAL ENTRY 1");
    RunDialer([&] { modem.Serve(); });
    ExpectClass2ModemGot(modem, {2112, 2112});
}

// Fax > Send through a class 2 fax modem: the cover sheet and the document, in normal
// resolution, reach the double as the rasterised pages.
TEST_F(ProgramFaxTest, FaxSendSendsTheCoverAndTheDocumentThroughAClass2Modem) {
    TManualFax fax{WriteLetter()};
    WriteCoverSheet();
    faxtest::TClass2FaxModem modem;
    Start(modem.DevicePath());
    ASSERT_TRUE(MenuItemEnabled(*frame_, 304));

    SendManualFax(fax, [&] { modem.Serve(); });
    ExpectClass2ModemGot(modem, {1056, 1056, 1056});
}

// No cover sheet file: the cover page is still listed (its name is configured) but gives no
// lines, so the fax opens with a page of its header alone (8 + 12 + 8 rows in normal), left
// unfilled, and the document follows on full pages.
TEST_F(ProgramFaxTest, FaxSendWithoutTheCoverSheetFileSendsAHeaderPageFirst) {
    TManualFax fax{WriteLetter()};
    ASSERT_FALSE(hostfs::FileExists(dir_.File("cover.sht")));
    faxtest::TClass2FaxModem modem;
    Start(modem.DevicePath());

    SendManualFax(fax, [&] { modem.Serve(); });
    ExpectClass2ModemGot(modem, {8 + 12 + 8, 1056, 1056});
}

} // namespace
