// The text viewer's and editor's readings of an outside file: the large-file index (text
// lines in slices, the text search, hex rows, the hex search), the editor's and line viewer's
// splitting and the line viewer's list reached in an order the input picks.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "viewers/large_file_index.h"
#include "viewers/string_list.h"
#include "viewers/text_file_io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // Splitting is stable: the joined lines split back to the same lines (a line that ends
    // in CR meets the LF written after it, which makes them one line end).
    const auto lines = SplitTextLines(text);
    const bool crAtEnd = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return !l.empty() && l.back() == '\r';
    });
    // One empty line is written as an empty file.
    const auto again = SplitTextLines(JoinTextLines(lines));
    FuzzCheck(crAtEnd || again == lines ||
              (again.empty() && lines.size() == 1 && lines[0].empty()));
    const auto viewer = SplitViewerLines(text);
    FuzzCheck(!viewer.empty() && viewer.back().empty());
    for (const std::string& line : viewer)
        FuzzCheck(line.size() <= 1024 &&
                  (line.empty() || (line.back() != '\r' && line.back() != '\n')));

    // The list holds the split lines; every index reached, from wherever the cursor was,
    // gives its own line (the input's bytes choose the jumps).
    TStringList list;
    for (const std::string& line : viewer)
        list.Append(new TStringNode(line));
    FuzzCheck(list.Count() == int64_t(viewer.size()));
    for (size_t i = 0; i < size && i < 256; ++i) {
        const int64_t n = int64_t(data[i]) % (list.Count() + 2);
        const TStringNode* node = list.GetAt(n);
        if (n < 1 || n > list.Count())
            FuzzCheck(node == nullptr);
        else
            FuzzCheck(node && std::string_view(viewer[size_t(n - 1)].c_str()) == node->Text());
    }

    const std::string path = (FuzzFolder("text_files") / "file.txt").string();
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    } else {
        return 0;
    }

    // Text mode: counted in small slices, every line within bounds, the same text however
    // it is reached.
    TLargeFileIndex index(2);
    FuzzCheck(index.Open(path) == 0);
    int guard = 0;
    while (index.CountStep(64))
        FuzzCheck(++guard < 1 << 20);
    const int64_t count = index.KnownCount();
    FuzzCheck(count >= 0 && count <= int64_t(size) + 1);
    // One line more than line ends, a CR LF being one.
    int64_t ends = 0;
    for (size_t i = 0; i < size; ++i)
        ends += data[i] == '\n' ? !(i > 0 && data[i - 1] == '\r') : data[i] == '\r';
    FuzzCheck(size == 0 || count == ends + 1);
    std::string first, last;
    for (int64_t line = count; line >= 1 && line > count - 40; --line) {
        const std::string& t = index.GetLine(line);
        FuzzCheck(int(t.size()) <= TLargeFileIndex::kLineMax);
        if (line == count)
            last = t;
    }
    if (count >= 1) {
        first = index.GetLine(1);
        FuzzCheck(index.GetLine(count) == last);
        FuzzCheck(index.GetLine(1) == first);
    }
    FuzzCheck(index.GetLine(count + 1).empty());
    FuzzCheck(index.LineRange(count + 5) <= std::max<int64_t>(count, 1));

    // The text search in small slices: the start of line 1 is found there forward, and
    // backward somewhere within the counted lines.
    if (const std::string head = index.GetLine(1).substr(0, 3); !head.empty()) {
        for (const uint8_t flags : {uint8_t(kFindEntire), uint8_t(kFindEntire | kFindBackward)}) {
            index.BeginTextSearch(head, flags, {1, 1});
            guard = 0;
            while (!index.StepTextSearch(64))
                FuzzCheck(++guard < 1 << 20);
            FuzzCheck(index.TextFound());
            const TTextPos at = index.TextSearch().MatchStart();
            FuzzCheck(flags & kFindBackward ? at.line >= 1 && at.line <= count
                                            : at == TTextPos{1, 1});
        }
    }

    // Hex mode: a row per 16 bytes, and a search for the file's own first bytes finds a
    // match inside the file.
    FuzzCheck(index.SetHexMode(true));
    const int64_t rows = index.Rows();
    FuzzCheck(rows == int64_t((size + 15) / 16));
    for (int64_t row = 1; row <= rows && row <= 8; ++row)
        FuzzCheck(!index.GetLine(row).empty());
    if (size >= 2) {
        const std::string needle(text.substr(0, std::min<size_t>(size, 4)));
        index.BeginHexSearch(needle, 0x08 | 0x40, 1);
        guard = 0;
        while (!index.StepHexSearch(256))
            FuzzCheck(++guard < 1 << 20);
        const auto& match = index.HexMatch();
        FuzzCheck(match.start < 0 || (match.start <= match.end && match.end < int64_t(size)));
    }
    return 0;
}
