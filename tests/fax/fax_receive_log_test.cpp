// The receive log's list: which files of the folder it takes, their order and their lines.
#include "fax/fax_receive_log.h"

#include <gtest/gtest.h>

#include "platform/sys/host_files.h"
#include "tests/support/scratch_dir.h"

using namespace fax;

namespace {

// The pages are the same three bytes each; the log shows only how many there are.
void WriteFax(const std::string& path, TDate date, TTime time, const char* id, int pages) {
    TReceivedFaxWriter w(path);
    const uint8_t page[] = {0x00, 0x08, 0x80};
    for (int i = 0; i < pages; ++i) {
        w.BeginPage();
        ASSERT_TRUE(w.Append(page));
        w.EndPage(true);
    }
    ASSERT_TRUE(w.Finish({date, time}, id, kNormalResolution));
}

TEST(FaxReceiveLog, ListsTheReceivedFaxesOldestFirst) {
    TScratchDir dir;
    // TDate counts in days, so day - 1 and day + 1 are the 2nd and the 4th of July. The log lines
    // put the month first.
    const TDate day = PackDate(3, 7, 2026);
    // The blanks before the identifier do not appear in its log line.
    WriteFax(dir.File("FAXbbbbbb"), day, PackTime(14, 0, 5), "  5550100", 2);
    WriteFax(dir.File("FAXaaaaaa"), day, PackTime(9, 30, 0), "Acme", 1);
    WriteFax(dir.File("FAX.001"), day - 1, PackTime(23, 59, 59), "", 3);
    WriteFax(dir.File("faxlower"), day + 1, PackTime(1, 2, 3), "low", 1);
    WriteFax(dir.File("NOTAFAX"), day, PackTime(10, 0, 0), "other", 1);
    // A header whose index lies past the end, a file shorter than a header, an empty one.
    std::string damaged;
    ASSERT_TRUE(hostfs::ReadWholeFile(dir.File("FAXaaaaaa"), damaged));
    // Takes away half of the single 8-byte index entry.
    damaged.resize(damaged.size() - 4);
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir.File("FAXcut"), damaged));
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir.File("FAXshort"), damaged.substr(0, 20)));
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir.File("FAXzzzzzz"), ""));
    ASSERT_TRUE(hostfs::MakeDirectory(dir.File("FAXfolder")));

    TFaxReceiveLog log;
    log.ScanFolder(dir.Path());
    std::vector<std::string> lines;
    for (const TSuperFaxInfo& e : log.Entries())
        lines.push_back(FaxLogLine(e));
    // Nine names lie in the folder and four are listed. NOTAFAX is left out for its name although
    // its content is whole, faxlower shows that letter case does not matter, and FAXfolder is a
    // directory.
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "07/02/26\t23:59:59\t3\t",
                         "07/03/26\t09:30:00\t1\tAcme",
                         "07/03/26\t14:00:05\t2\t5550100",
                         "07/04/26\t01:02:03\t1\tlow",
                     }));
    EXPECT_EQ(hostfs::FileNamePart(log.Entries()[1].path), "FAXaaaaaa");

    // A fax of the same moment goes after those there; a damaged one is not taken.
    WriteFax(dir.File("FAXlater"), day, PackTime(9, 30, 0), "Second", 1);
    // Its date and time equal those of Acme at index 1, so it lands at 2; inserting before equals
    // would swap the two.
    EXPECT_TRUE(log.AddFile(dir.File("FAXlater")));
    EXPECT_EQ(log.Entries()[2].header.remoteId, std::string("Second"));
    EXPECT_FALSE(log.AddFile(dir.File("FAXcut")));
    EXPECT_EQ(log.Entries().size(), 5u);
    log.Remove(0);
    EXPECT_EQ(log.Entries().size(), 4u);
    // An index past the end changes nothing.
    log.Remove(10);
    EXPECT_EQ(log.Entries().size(), 4u);
}

TEST(FaxReceiveLog, AMissingFolderGivesAnEmptyLog) {
    TScratchDir dir;
    TFaxReceiveLog log;
    log.ScanFolder(dir.File("none"));
    EXPECT_TRUE(log.Entries().empty());
}

} // namespace
