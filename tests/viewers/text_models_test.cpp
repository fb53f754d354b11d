// The text viewer's and editor's models headless: the editor's text, undo, wrap and
// find and replace; the text files' reading and writing; the large-file viewer's reading.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/sys/host_files.h"
#include "platform/ui/text_edit_model.h"
#include "tests/support/scratch_dir.h"
#include "viewers/large_file_index.h"
#include "viewers/string_list.h"
#include "viewers/text_file_io.h"

namespace {

TTextEditModel Load(std::initializer_list<const char*> lines) {
    TTextEditModel m;
    m.BeginLoad();
    for (const char* l : lines)
        m.AppendLine(l);
    m.EndLoad();
    return m;
}

std::string All(const TTextEditModel& m) {
    std::string out;
    for (int64_t l = 1; l <= m.StoredLineCount(); ++l)
        out += (l > 1 ? "|" : "") + m.StoredLine(l);
    return out;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(TextEditModel, TypingUndoRedoAndOvertype) {
    TTextEditModel m = Load({"abc", "def"});
    m.SetCaret({1, 4});
    for (char c : std::string("XY"))
        m.TypeChar(uint8_t(c));
    m.NewLine();
    EXPECT_EQ(All(m), "abcXY||def");
    EXPECT_TRUE(m.Modified());
    m.Undo(); // the line break
    EXPECT_EQ(All(m), "abcXY|def");
    m.Undo(); // the typing, one step
    EXPECT_EQ(All(m), "abc|def");
    EXPECT_FALSE(m.CanUndo());
    m.Redo();
    EXPECT_EQ(All(m), "abcXY|def");
    m.SetInsertMode(false);
    m.SetCaret({2, 1});
    m.TypeChar('Q');
    EXPECT_EQ(All(m), "abcXY|Qef");
    m.SetCaret({2, 1});
    m.Backspace(); // joins the lines
    EXPECT_EQ(All(m), "abcXYQef");
    EXPECT_EQ(m.Caret(), (TTextPos{1, 6}));
}

TEST(TextEditModel, AutoIndentAndTextLimit) {
    TTextEditModel m = Load({"  \tif x"});
    m.SetAutoIndent(true);
    m.MoveTextEnd(false);
    m.NewLine();
    EXPECT_EQ(All(m), "  \tif x|  \t");
    m.SetTextLimit(m.TextLength() + 1);
    EXPECT_TRUE(m.TypeChar('a'));
    EXPECT_FALSE(m.TypeChar('b'));
    EXPECT_TRUE(m.LimitHit());
}

TEST(TextEditModel, WordWrapShowsPiecesAndKeepsEveryCharacter) {
    TTextEditModel m = Load({"the quick brown fox jumps over the lazy dog", "x"});
    m.SetWrapColumn(10);
    m.SetWordWrap(true);
    std::string joined;
    for (int64_t l = 1; l <= m.LineCount(); ++l) {
        EXPECT_LE(m.DisplayLine(l).size(), 10u);
        joined += m.DisplayLine(l);
    }
    EXPECT_EQ(joined, "the quick brown fox jumps over the lazy dogx");
    EXPECT_EQ(m.DisplayLine(1), "the quick ");
    // A word longer than the column is cut.
    TTextEditModel w = Load({std::string(50, 'a').c_str()});
    w.SetWrapColumn(20);
    w.SetWordWrap(true);
    EXPECT_EQ(w.LineCount(), 3);
    w.SetCaret({3, 5});
    EXPECT_EQ(w.Caret(), (TTextPos{3, 5}));
}

TEST(TextEditModel, FindAndReplaceOptions) {
    struct Case {
        const char* text;
        uint8_t flags;
        const char* with;
        int64_t result;
        const char* after;
    };
    const Case cases[] = {
        {"cat", 0, nullptr, 0, ""},
        {"CAT", kFindCase, nullptr, -1, ""},
        {"cat", kFindWholeWord | kFindEntire, nullptr, 0, ""},
        {"cat", 2 | kFindEntire, "dog", 4, "dog dog|condogenate dog"},
        {"cat", 2 | kFindEntire | kFindWholeWord, "dog", 3, "dog dog|concatenate dog"},
        {"cat", 2 | kFindEntire | kFindCase, "x", 3, "x Cat|conxenate x"},
        {"cat", 2 | kFindEntire | kFindBackward, "cats", 4, "cats cats|concatsenate cats"},
        {"zebra", 2 | kFindEntire, "x", -1, "cat Cat|concatenate cat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " flags " + std::to_string(c.flags));
        TTextEditModel m = Load({"cat Cat", "concatenate cat"});
        const int64_t r = c.with ? m.Replace(c.text, c.with, c.flags) : m.Search(c.text, c.flags);
        EXPECT_EQ(r, c.result);
        if (c.with) {
            EXPECT_EQ(All(m), c.after);
        }
    }
    // Replace all is one step of undo.
    TTextEditModel m = Load({"cat Cat", "concatenate cat"});
    m.Replace("cat", "x", 2 | kFindEntire);
    m.Undo();
    EXPECT_EQ(All(m), "cat Cat|concatenate cat");
    // From the caret forward, then backward; only inside the selection.
    m.SetCaret({2, 1});
    EXPECT_EQ(m.Search("cat", 0), 0);
    TTextPos a, b;
    m.GetSelection(a, b);
    EXPECT_EQ(a, (TTextPos{2, 4}));
    m.SetCaret({2, 1});
    m.Search("cat", kFindBackward);
    m.GetSelection(a, b);
    EXPECT_EQ(a, (TTextPos{1, 5}));
    m.SetSelection({2, 1}, {2, 12});
    EXPECT_EQ(m.Replace("cat", "X", 2 | kFindSelected | kFindEntire), 1);
    EXPECT_EQ(All(m), "cat Cat|conXenate cat");
}

TEST(TextFiles, LoadAndSaveKeepEveryByte) {
    TScratchDir dir;
    const std::string path = (dir.Path() + "/t.txt");
    std::string bytes("a\r\nb\0c\n", 7);
    bytes.push_back('\0');
    for (int c = 0x80; c <= 0xFF; ++c)
        bytes.push_back(char(c));
    bytes += "\rlone CR\n" + std::string(40000, 'L') + "\n";
    WriteBytes(path, bytes);
    std::vector<std::string> lines;
    ASSERT_EQ(ReadTextFile(path, lines), 0);
    ASSERT_EQ(lines.size(), 4u); // no split of the long line
    EXPECT_EQ(lines[0], "a");
    EXPECT_EQ(lines[3].size(), 40000u);
    ASSERT_EQ(WriteTextFile(path, JoinTextLines(lines)), 0);
    std::string back;
    ASSERT_TRUE(hostfs::ReadWholeFile(path, back));
    std::string expected = bytes;
    expected.erase(1, 1); // only the CR of CR LF goes
    EXPECT_EQ(back, expected);
    // A last line without its line end gets one; an empty text stays empty.
    EXPECT_EQ(JoinTextLines(SplitTextLines("x\ny")), "x\ny\n");
    EXPECT_EQ(JoinTextLines(SplitTextLines("")), "");
}

TEST(TextFiles, FailedSaveLeavesTheOldFileAndModeIsKept) {
    TScratchDir dir;
    const std::string path = (dir.Path() + "/keep.txt");
    WriteBytes(path, "old\n");
    chmod(path.c_str(), 0640);
    ASSERT_EQ(WriteTextFile(path, "new\n"), 0);
    struct stat st {};
    stat(path.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    std::vector<std::string> lines_unused;
    if (geteuid() != 0) {
        chmod(dir.Path().c_str(), 0500); // the folder takes no temporary file
        EXPECT_NE(WriteTextFile(path, "lost\n"), 0);
        chmod(dir.Path().c_str(), 0700);
        std::string back;
        ASSERT_TRUE(hostfs::ReadWholeFile(path, back));
        EXPECT_EQ(back, "new\n");
    }
    EXPECT_NE(ReadTextFile((dir.Path() + "/missing.txt"), lines_unused), 0);
}

TEST(TextFiles, ViewerLinesSplitAt1024AndEndWithAnEmptyLine) {
    const auto lines = SplitViewerLines(std::string(3000, 'x') + "\nab\r\r\n");
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].size(), 1024u);
    EXPECT_EQ(lines[2].size(), 952u);
    EXPECT_EQ(lines[3], "ab");
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(SplitViewerLines("").size(), 1u);
}

// The line list reached in the orders the viewer control asks: next, previous, the same,
// far jumps from the nearest known node.
TEST(StringList, EveryIndexReachesItsNodeFromWhereverTheCursorIs) {
    TStringList list;
    for (int i = 1; i <= 1000; ++i)
        ASSERT_NE(list.Append(new TStringNode(std::to_string(i))), nullptr);
    EXPECT_EQ(list.Append(nullptr), nullptr);
    EXPECT_EQ(list.Count(), 1000);
    const int64_t order[] = {500, 501, 502, 501, 501, 1, 1000, 2, 999, 250, 750, 251, 749, 3, 998};
    for (int64_t n : order) {
        const TStringNode* node = list.GetAt(n);
        ASSERT_NE(node, nullptr) << n;
        EXPECT_EQ(node->Text(), std::to_string(n));
    }
    for (int64_t outside : {int64_t(0), int64_t(-1), int64_t(1001)})
        EXPECT_EQ(list.GetAt(outside), nullptr) << outside;
    // An empty line holds no text and reads as "".
    list.Append(new TStringNode(""));
    EXPECT_STREQ(list.GetAt(1001)->Text(), "");
}

// Files as the whole-file viewer reads them: its lines, an empty one always last.
TEST(StringList, FilesReadIntoLinesAsTheViewerShowsThem) {
    struct TCase {
        const char* what;
        std::string file;
        std::vector<std::string> lines;
    } cases[] = {
        {"empty file", "", {""}},
        {"final line end", "a\nb\n", {"a", "b", ""}},
        {"no final line end", "a\nb", {"a", "b", ""}},
        {"3000 characters",
         std::string(3000, 'x'),
         {std::string(1024, 'x'), std::string(1024, 'x'), std::string(952, 'x'), ""}},
        {"CR CR LF", "one\r\r\ntwo\r\n", {"one", "two", ""}},
        {"a lone CR inside", "a\rb\n", {"a\rb", ""}},
    };
    TScratchDir dir;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Path() + "/lines.txt";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
        TStringList list;
        int64_t size = -1;
        ASSERT_EQ(ReadTextFileLines(path, list, size), 0);
        EXPECT_EQ(size, int64_t(c.file.size()));
        std::vector<std::string> texts;
        for (int64_t i = 1; i <= list.Count(); ++i)
            texts.push_back(list.GetAt(i)->Text());
        EXPECT_EQ(texts, c.lines);
    }
}

TEST(StringList, AFailedReadLeavesTheListAndTakeMovesEveryNode) {
    TScratchDir dir;
    const std::string path = dir.Path() + "/two.txt";
    std::ofstream(path, std::ios::binary) << "one\ntwo\n";
    TStringList list;
    int64_t size = -1;
    ASSERT_EQ(ReadTextFileLines(path, list, size), 0);
    EXPECT_EQ(ReadTextFileLines(dir.Path() + "/missing.txt", list, size), ENOENT);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_STREQ(list.GetAt(2)->Text(), "two");
    TStringList other;
    other.Take(list);
    EXPECT_EQ(other.Count(), 3);
    EXPECT_STREQ(other.GetAt(1)->Text(), "one");
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.GetAt(1), nullptr);
}

TEST(LargeFileIndex, TextLinesEndAtCrCrLfAndLf) {
    TScratchDir dir;
    const std::string path = (dir.Path() + "/f.txt");
    std::string text("one\r\ntwo\rthree\nfour\0x", 21);
    text.push_back('\0');
    text += "\x1A";
    WriteBytes(path, text);
    TLargeFileIndex f;
    ASSERT_EQ(f.Open(path), 0);
    EXPECT_EQ(f.GetLine(4), std::string("four x "));
    EXPECT_EQ(f.GetLine(1), "one");
    EXPECT_EQ(f.GetLine(3), "three");
    EXPECT_EQ(f.GetLine(2), "two");
    EXPECT_EQ(f.LineRange(100), 4);
    EXPECT_EQ(f.GetLine(5), "");
    EXPECT_EQ(f.GetLine(0), "");
    // Counting in slices gives the same count.
    TLargeFileIndex g;
    ASSERT_EQ(g.Open(path), 0);
    while (g.CountStep(3)) {
    }
    EXPECT_EQ(g.KnownCount(), 4);
    EXPECT_NE(g.Open((dir.Path() + "/missing")), 0);
    EXPECT_EQ(g.FileName(), path); // the previous file is kept
    WriteBytes(path, "a\r\n");
    ASSERT_EQ(g.Open(path), 0);
    EXPECT_EQ(g.LineRange(10), 2); // a final line end gives a last empty line
}

// Counting takes line ends whole however the slices and its reads cut the file: a CR LF
// split by a slice, CRs at the end of a read, runs longer than a read.
TEST(LargeFileIndex, CountingInSlicesTakesEachLineEndOnce) {
    TScratchDir dir;
    const std::string path = dir.Path() + "/c.txt";
    std::string runs = std::string(70000, 'x') + "\r\n" + std::string(65534, 'y') + "\r\n";
    runs += std::string(65535, '\r') + "\n" + std::string(131072, '\n') + "z";
    struct Case {
        std::string text;
        int64_t lines;
    };
    const Case cases[] = {
        {"a\r\nb\rc\n\r\r\nd", 6},
        {"\r", 2},
        {"\r\n", 2},
        {"\n\r", 3},
        {"abc", 1},
        {"a\r\r\r", 4},
        {runs, 1 + 1 + 65535 + 131072 + 1}, // the last CR pairs with the LF
    };
    for (const Case& c : cases)
        for (const int64_t budget : {int64_t(1), int64_t(2), int64_t(3), int64_t(65535),
                                     int64_t(65536), int64_t(1) << 20}) {
            SCOPED_TRACE(std::to_string(c.text.size()) + " bytes, slices of " +
                         std::to_string(budget));
            WriteBytes(path, c.text);
            TLargeFileIndex f;
            ASSERT_EQ(f.Open(path), 0);
            int64_t slices = 0;
            while (f.CountStep(budget) && slices < 1 << 22)
                ++slices;
            EXPECT_EQ(f.KnownCount(), c.lines);
            // The same count as locating the lines finds.
            TLargeFileIndex g;
            ASSERT_EQ(g.Open(path), 0);
            EXPECT_EQ(g.LineRange(int64_t(1) << 40), c.lines);
            EXPECT_EQ(f.GetLine(c.lines), g.GetLine(c.lines));
        }
}

TEST(LargeFileIndex, HexRowsAndSearch) {
    TScratchDir dir;
    const std::string path = (dir.Path() + "/h.bin");
    WriteBytes(path, std::string("0123456789abcdef\xE9xyz", 20));
    TLargeFileIndex f(16, true);
    ASSERT_EQ(f.Open(path), 0);
    EXPECT_EQ(f.ControlLineCount(), 3);
    EXPECT_EQ(f.GetLine(2),
              "00000010  E9 78 79 7A" + std::string(38, ' ') + ".xyz" + std::string(12, ' '));
    f.BeginHexSearch("XY", 0x40, 1);
    while (!f.StepHexSearch(2)) {
    }
    EXPECT_EQ(f.HexMatch().start, 17);
    f.BeginHexSearch("xy", 0x08 | 0x04, 1); // backward from the first row: nothing
    while (!f.StepHexSearch(100)) {
    }
    EXPECT_EQ(f.HexMatch().start, -1);
}

TEST(LargeFileIndex, SparseFileBeyond4GiB) {
    TScratchDir dir;
    const std::string path = (dir.Path() + "/big.bin");
    const int64_t far = (int64_t(1) << 32) + 4096 * 3 + 5;
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("first\nsecond\n", f);
        ASSERT_EQ(std::fseek(f, long(far), SEEK_SET), 0);
        std::fputs("\nlast line", f);
        std::fclose(f);
    }
    TLargeFileIndex hex(16, true);
    ASSERT_EQ(hex.Open(path), 0);
    EXPECT_EQ(hex.FileSize(), far + 10);
    const int64_t row = far / 16 + 1;
    EXPECT_EQ(hex.GetLine(row).substr(0, 9), "10000300" + std::string("0"));
    EXPECT_EQ(hex.Rows(), (far + 10 + 15) / 16);

    TLargeFileIndex text;
    ASSERT_EQ(text.Open(path), 0);
    EXPECT_EQ(text.GetLine(2), "second");
    while (text.CountStep(int64_t(1) << 26)) {
    }
    EXPECT_EQ(text.KnownCount(), 4);
    EXPECT_EQ(text.GetLine(4), "last line");
    EXPECT_EQ(text.GetLine(3).size(), 1023u); // the zeros, shown as blanks up to 1023
}

TEST(LargeFileIndex, TextSearchRunsInSlicesInEitherDirection) {
    TScratchDir dir;
    const std::string path = (dir.Path() + "/s.txt");
    WriteBytes(path, "alpha\r\nbeta Gamma\rgamma\ndelta gamma\n");
    struct Case {
        const char* text;
        uint8_t flags;
        TTextPos from;
        TTextPos start, end; // line -1: not found
    };
    const Case cases[] = {
        {"gamma", 0, {1, 1}, {2, 6}, {2, 11}},
        {"gamma", kFindCase, {1, 1}, {3, 1}, {3, 6}},
        {"gamma", 0, {2, 7}, {3, 1}, {3, 6}},                   // past the caret's match
        {"GAMMA", kFindBackward, {4, 0x7FFF}, {4, 7}, {4, 12}}, // the last on the line
        {"gamma", kFindBackward, {4, 7}, {3, 1}, {3, 6}},       // ends before the caret
        {"alpha", kFindBackward, {1, 1}, {-1, 1}, {-1, 1}},     // nothing before line 1
        {"alpha", kFindBackward | kFindEntire, {1, 1}, {1, 1}, {1, 6}},
        {"delta", kFindEntire, {5, 1}, {4, 1}, {4, 6}},
        {"epsilon", 0, {1, 1}, {-1, 1}, {-1, 1}},
        {"", 0, {1, 1}, {-1, 1}, {-1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " flags " + std::to_string(c.flags));
        TLargeFileIndex f;
        ASSERT_EQ(f.Open(path), 0);
        f.BeginTextSearch(c.text, c.flags, c.from);
        int slices = 0;
        while (!f.StepTextSearch(1) && slices < 1000)
            ++slices;
        EXPECT_EQ(f.TextFound(), c.start.line > 0);
        if (c.start.line > 0) {
            EXPECT_EQ(f.TextSearch().MatchStart(), c.start);
            EXPECT_EQ(f.TextSearch().MatchEnd(), c.end);
        }
    }
    // A slice reads about its budget: a long line before the match takes several slices,
    // and the match is found whole wherever a slice ended.
    WriteBytes(path, std::string(10000, 'x') + "\nab delta\n");
    TLargeFileIndex f;
    ASSERT_EQ(f.Open(path), 0);
    f.BeginTextSearch("delta", 0, {1, 1});
    int slices = 1;
    while (!f.StepTextSearch(1000))
        ++slices;
    EXPECT_GE(slices, 10);
    EXPECT_LE(slices, 12);
    EXPECT_TRUE(f.TextFound());
    EXPECT_EQ(f.TextSearch().MatchStart(), (TTextPos{2, 4}));
    // Backward, stepping back over a long line takes several slices too.
    const std::string back = dir.Path() + "/back.txt";
    WriteBytes(back, "ab delta\n" + std::string(10000, 'y') + "\nlast\n");
    ASSERT_EQ(f.Open(back), 0);
    f.BeginTextSearch("delta", kFindBackward, {3, 0x7FFF});
    slices = 1;
    while (!f.StepTextSearch(1000))
        ++slices;
    EXPECT_GE(slices, 10);
    EXPECT_LE(slices, 13);
    EXPECT_TRUE(f.TextFound());
    EXPECT_EQ(f.TextSearch().MatchStart(), (TTextPos{1, 4}));
    // Empty lines at the start of the file, CR LF and LF, a byte a slice.
    WriteBytes(back, "\r\n\nab\n");
    for (const char* text : {"ab", "q"}) {
        ASSERT_EQ(f.Open(back), 0);
        f.BeginTextSearch(text, kFindBackward, {3, 0x7FFF});
        slices = 1;
        while (!f.StepTextSearch(1) && slices < 100)
            ++slices;
        EXPECT_LT(slices, 100);
        EXPECT_EQ(f.TextFound(), text[0] == 'a');
    }
    // Backward from the end of a file not yet counted: counted in slices first, then
    // searched from its last line.
    ASSERT_EQ(f.Open(path), 0);
    EXPECT_EQ(f.KnownCount(), 0);
    f.BeginTextSearch("x", kFindBackward | kFindEntire, {1, 1});
    slices = 1;
    while (!f.StepTextSearch(1000))
        ++slices;
    EXPECT_GE(slices, 10);
    EXPECT_EQ(f.KnownCount(), 3);
    EXPECT_TRUE(f.TextFound());
    EXPECT_EQ(f.TextSearch().MatchStart(), (TTextPos{1, 1023})); // the last one served
    // Forward to the end of an uncounted file finds the count on the way.
    ASSERT_EQ(f.Open(path), 0);
    f.BeginTextSearch("none", 0, {1, 1});
    while (!f.StepTextSearch(1 << 20)) {
    }
    EXPECT_FALSE(f.TextFound());
    EXPECT_EQ(f.KnownCount(), 3);
    // An empty file finds nothing.
    WriteBytes(path, "");
    ASSERT_EQ(f.Open(path), 0);
    f.BeginTextSearch("x", kFindEntire, {1, 1});
    EXPECT_TRUE(f.StepTextSearch(10));
    EXPECT_FALSE(f.TextFound());
}
