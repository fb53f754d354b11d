// Icons from the generated icon library and icon files, checked against icoutils where it
// is installed; truncated files give no icon; the icon file's cache and the fax records.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "phonebook/entry_icons.h"
#include "platform/sys/host_files.h"
#include "tests/support/scratch_dir.h"

namespace {

const std::string kData = ZV_DATA_DIR;
const char* const kIcoFiles[] = {"terminal.ico", "board.ico", "modem.ico", "globe.ico",
                                 "phone.ico",    "fax.ico",   "mail.ico",  "disk.ico"};

std::string Read(const std::string& path) {
    std::string data;
    EXPECT_TRUE(hostfs::ReadWholeFile(path, data)) << path;
    return data;
}

TEST(EntryIcons, TheLibraryOffersEachIconFileAsAGroup) {
    TIconExeFile exe((kData + "/boardico.dll").c_str());
    ASSERT_EQ(exe.Open(), 1);
    ASSERT_EQ(exe.IconCount(), 8);
    for (int n = 0; n < 8; ++n) {
        // The image chosen from group n is the one chosen from the matching .ico file:
        // 32x32 with 16 colours.
        const std::string fromLibrary = exe.GetIconImage(uint16_t(n));
        const std::string fromIco = IcoImageBytes(Read(kData + "/" + kIcoFiles[n]));
        ASSERT_FALSE(fromLibrary.empty()) << n;
        EXPECT_EQ(fromLibrary, fromIco) << n;
        TIconHandle icon = IconFromImage(fromLibrary);
        ASSERT_TRUE(icon) << n;
        EXPECT_EQ(icon->width, 32);
        EXPECT_EQ(icon->height, 32);
        // Corners are see-through, the middle is drawn.
        EXPECT_EQ(icon->argb[0] >> 24, 0u) << n;
        EXPECT_EQ(icon->argb[16 * 32 + 16] >> 24, 0xFFu) << n;
    }
    EXPECT_TRUE(exe.GetIconImage(8).empty());
    // Group 1 is the default entry's icon.
    EXPECT_EQ(IconImageFromFile(kData + "/boardico.dll", 1),
              IcoImageBytes(Read(kData + "/board.ico")));
    EXPECT_TRUE(IconImageFromFile(kData + "/boardico.dll", 99).empty());
}

// icoutils reads the library as the outside world's tool for such files: each group it
// extracts holds the same images as our .ico file.
TEST(EntryIcons, IcoutilsReadsTheLibrary) {
    if (std::system("command -v wrestool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "icoutils (wrestool) is not installed";
    TScratchDir dir;
    for (int n = 0; n < 8; ++n) {
        const std::string out = dir.File("group.ico");
        const std::string command = "wrestool -x -t14 -n" + std::to_string(n + 1) + " '" + kData +
                                    "/boardico.dll' > '" + out + "' 2>'" + dir.File("err") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(Read(dir.File("err")), "") << "wrestool complained about group " << n + 1;
        const std::string extracted = Read(out);
        const std::string ours = Read(kData + "/" + kIcoFiles[n]);
        // The same directory and images (wrestool may pad the end).
        ASSERT_GE(extracted.size(), ours.size()) << n;
        EXPECT_EQ(extracted.substr(0, ours.size()), ours) << n;
    }
    const std::string list = dir.File("list");
    ASSERT_EQ(std::system(("icotool -l '" + kData + "/board.ico' > '" + list + "'").c_str()), 0);
    const std::string listed = Read(list);
    for (const char* image :
         {"--width=32 --height=32 --bit-depth=4", "--width=32 --height=32 --bit-depth=8",
          "--width=16 --height=16 --bit-depth=4", "--width=16 --height=16 --bit-depth=8"})
        EXPECT_NE(listed.find(image), std::string::npos) << image;
}

TEST(EntryIcons, TruncatedFilesGiveNoIcon) {
    const std::string dll = Read(kData + "/boardico.dll");
    const std::string ico = Read(kData + "/board.ico");
    const std::string whole = IcoImageBytes(ico);
    ASSERT_FALSE(whole.empty());
    for (size_t cut :
         {size_t(0), size_t(5), size_t(21), size_t(70), size_t(1000), ico.size() - 1}) {
        const std::string image = IcoImageBytes(ico.substr(0, cut));
        // Either nothing, or (when the cut is past the chosen image) the whole image.
        EXPECT_TRUE(image.empty() || image == whole) << cut;
        if (cut < 1000) {
            EXPECT_TRUE(image.empty()) << cut;
        }
    }
    TIconExeFile whole1("");
    ASSERT_EQ(whole1.OpenBytes(dll), 1);
    const std::string first = whole1.GetIconImage(0);
    for (size_t cut = 0; cut < dll.size(); cut += 97) {
        TIconExeFile exe("");
        if (!exe.OpenBytes(dll.substr(0, cut)))
            continue; // the header or table is cut: not an icon library
        for (uint16_t n = 0; n < exe.IconCount(); ++n) {
            const std::string image = exe.GetIconImage(n);
            EXPECT_TRUE(image.empty() || image == whole1.GetIconImage(n)) << cut << " " << n;
        }
    }
    EXPECT_EQ(IconFromImage(first.substr(0, first.size() / 2)), nullptr);
    EXPECT_EQ(IconFromFile(kData + "/nothing.dll", 0), nullptr);
}

TEST(EntryIcons, AFileThatIsNeitherGivesNoIcon) {
    TScratchDir dir;
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir.File("plain.txt"), "just some text, no icon"));
    EXPECT_TRUE(IconImageFromFile(dir.File("plain.txt"), 0).empty());
    ASSERT_EQ(mkfifo(dir.File("pipe").c_str(), 0600), 0);
    EXPECT_TRUE(IconImageFromFile(dir.File("pipe"), 0).empty()); // not read, so no wait
    EXPECT_TRUE(IconImageFromFile("/dev/zero", 0).empty());
    // A New Executable without icons offers none.
    std::string dll = Read(kData + "/boardico.dll");
    TIconExeFile exe("");
    std::string empty = dll;
    // The resource table's first type id becomes the end of the types.
    const uint32_t ne = uint8_t(dll[60]) | uint8_t(dll[61]) << 8;
    const uint32_t table = ne + (uint8_t(dll[ne + 36]) | uint8_t(dll[ne + 37]) << 8);
    empty[table + 2] = empty[table + 3] = 0;
    ASSERT_EQ(exe.OpenBytes(empty), 1);
    EXPECT_EQ(exe.IconCount(), 0);
    EXPECT_TRUE(exe.GetIconImage(0).empty());
}

TEST(IconDatabase, CacheKeepsTheLastHundred) {
    TScratchDir dir;
    TIconDatabase db(dir.File("book.icd"), nullptr);
    ASSERT_TRUE(db.Open());
    const std::string image = IconImageFromFile(kData + "/boardico.dll", 0);
    std::vector<int32_t> ids;
    for (int i = 0; i < 101; ++i) {
        ids.push_back(db.AddImage(image));
        ASSERT_GT(ids.back(), 0);
    }
    std::vector<TIconHandle> drawn;
    for (int32_t id : ids)
        drawn.push_back(db.GetIcon(id));
    // The last hundred come from the cache (the same icon); the first was evicted by the
    // 101st and is loaded again from the file.
    EXPECT_EQ(db.GetIcon(ids[100]), drawn[100]);
    EXPECT_EQ(db.GetIcon(ids[1]), drawn[1]);
    const TIconHandle again = db.GetIcon(ids[0]);
    ASSERT_TRUE(again);
    EXPECT_NE(again, drawn[0]);
    EXPECT_EQ(again->argb, drawn[0]->argb);
    // A deleted image no longer loads; the default (here none) is drawn instead.
    db.DeleteIcon(ids[5]);
    EXPECT_EQ(db.LoadIcon(ids[5]), nullptr);
    EXPECT_EQ(db.GetIcon(ids[5]), nullptr);
    EXPECT_EQ(db.AddImage(""), -1);
    EXPECT_EQ(db.LoadIcon(12345), nullptr);
}

TEST(FaxDatabase, RecordsRoundTrip) {
    TScratchDir dir;
    TFaxDatabase db(dir.File("book.fax"));
    ASSERT_TRUE(db.Open());
    TFaxSendRecord r;
    EXPECT_EQ(+r.font.height, -12);
    EXPECT_EQ(+r.font.charSet, 255);
    EXPECT_STREQ(r.font.faceName, "Terminal");
    std::strcpy(r.to, "Recipient");
    std::strcpy(r.document, "/home/u/letter.txt");
    r.fine = 1;
    const int32_t id = db.Add(r);
    ASSERT_GT(id, 0);
    TFaxSendRecord back;
    ASSERT_EQ(db.Read(back, id), 1);
    EXPECT_EQ(std::memcmp(static_cast<TFaxSendRecordBase*>(&back),
                          static_cast<TFaxSendRecordBase*>(&r), sizeof(TFaxSendRecordBase)),
              0);
    std::strcpy(r.subject, "Changed");
    ASSERT_EQ(db.Write(r, id), 1);
    ASSERT_EQ(db.Read(back, id), 1);
    EXPECT_STREQ(back.subject, "Changed");
    ASSERT_EQ(db.Delete(id), 1);
    EXPECT_EQ(db.Read(back, id), 0);
    EXPECT_EQ(db.Read(back, 7), 0);
}

// The temporary folder pointed at a scratch folder for the spool tests.
class FaxSpoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* t = std::getenv("TMPDIR"))
            saved_ = t, hadTmp_ = true;
        setenv("TMPDIR", dir_.Path().c_str(), 1);
        spool_ = dir_.File("zvfax-" + std::to_string(geteuid()));
    }
    void TearDown() override {
        if (hadTmp_)
            setenv("TMPDIR", saved_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    TScratchDir dir_;
    std::string spool_;
    std::string saved_;
    bool hadTmp_ = false;
};

TEST_F(FaxSpoolTest, RasterisedFilesAreMadeInAnOwnerOnlyFolder) {
    const std::string file = NewSpooledFaxFile();
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(FaxSpoolFolder(), spool_);
    EXPECT_EQ(hostfs::DirectoryPart(file), hostfs::DirectoryPart(hostfs::JoinPath(spool_, "x")));
    EXPECT_EQ(hostfs::FileNamePart(file).rfind("FAX", 0), 0u);
    EXPECT_EQ(hostfs::FileNamePart(file).size(), 9u);
    struct stat st {};
    ASSERT_EQ(stat(spool_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(NewSpooledFaxFile(), file) << "each name is new";
    EXPECT_TRUE(IsSpooledFaxFile(file));
}

TEST_F(FaxSpoolTest, AFolderOthersCanReachIsNotUsed) {
    ASSERT_EQ(mkdir(spool_.c_str(), 0755), 0);
    ASSERT_EQ(chmod(spool_.c_str(), 0755), 0);
    EXPECT_EQ(FaxSpoolFolder(), "");
    EXPECT_EQ(NewSpooledFaxFile(), "");
    const std::string planted = hostfs::JoinPath(spool_, "FAXaaaaaa");
    ASSERT_TRUE(hostfs::WriteFileAtomically(planted, "x"));
    EXPECT_FALSE(IsSpooledFaxFile(planted));
}

TEST_F(FaxSpoolTest, ALinkInPlaceOfTheFolderIsNotUsed) {
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("real")));
    ASSERT_EQ(chmod(dir_.File("real").c_str(), 0700), 0);
    ASSERT_EQ(symlink(dir_.File("real").c_str(), spool_.c_str()), 0);
    EXPECT_EQ(FaxSpoolFolder(), "");
}

// Only a record's file inside the spool folder is sent or deleted: names elsewhere, climbing
// out, without the prefix, or a link, are not.
TEST_F(FaxSpoolTest, OnlyFilesOfTheSpoolFolderCount) {
    const std::string file = NewSpooledFaxFile();
    ASSERT_FALSE(file.empty());
    const std::string outside = dir_.File("FAXbbbbbb");
    ASSERT_TRUE(hostfs::WriteFileAtomically(outside, "x"));
    const std::string other = hostfs::JoinPath(spool_, "letter");
    ASSERT_TRUE(hostfs::WriteFileAtomically(other, "x"));
    const std::string link = hostfs::JoinPath(spool_, "FAXcccccc");
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    const struct {
        std::string path;
        bool spooled;
    } cases[] = {
        {file, true},
        {outside, false},
        {spool_ + "/../FAXbbbbbb", false},
        {other, false},
        {link, false},
        {hostfs::JoinPath(spool_, "FAXmissing"), false},
        {"", false},
        {hostfs::FileNamePart(file), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSpooledFaxFile(c.path), c.spooled) << c.path;
}

} // namespace
