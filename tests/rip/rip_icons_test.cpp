// Icon files, the icon folders and names a host gives, the cache and the five drawing
// modes of an image.
#include <filesystem>
#include <fstream>
#include <random>
#include <set>

#include <gtest/gtest.h>

#include "platform/sys/host_files.h"
#include "rip/rip_icons.h"
#include "tests/support/scratch_dir.h"

using namespace rip;

namespace {

TRipImage RandomImage(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    TRipImage image{width, height, {}};
    for (int i = 0; i < width * height; ++i)
        image.pixels.push_back(uint8_t(random() % 16));
    return image;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::span<const uint8_t> Bytes(const std::string& s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

TEST(RipIcons, FileLayout) {
    // Width 9, height 2: rows of four planes of two bytes; planes are bits 3, 2, 1, 0.
    TRipImage image{9, 2, std::vector<uint8_t>(18, 0)};
    image.pixels[0] = 8;  // plane 0, leftmost bit
    image.pixels[8] = 1;  // plane 3, ninth pixel: bit 7 of the plane's second byte
    image.pixels[9] = 15; // second row, every plane
    const std::string file = EncodeRipIcon(image);
    ASSERT_EQ(file.size(), 4u + 2 * 8);
    const std::string want("\x08\x00\x01\x00"
                           "\x80\x00\x00\x00\x00\x00\x00\x80"
                           "\x80\x00\x80\x00\x80\x00\x80\x00",
                           20);
    EXPECT_EQ(file, want);
    const auto back = ReadRipIcon(Bytes(file));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels, image.pixels);

    const TRipImage wide = RandomImage(37, 11, 3);
    const auto again = ReadRipIcon(Bytes(EncodeRipIcon(wide)));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->width, 37);
    EXPECT_EQ(again->pixels, wide.pixels);
}

TEST(RipIcons, SizesAreCheckedAgainstTheFile) {
    const std::string good = EncodeRipIcon(RandomImage(9, 3, 1));
    EXPECT_TRUE(ReadRipIcon(Bytes(good)));
    EXPECT_FALSE(ReadRipIcon(Bytes(good.substr(0, good.size() - 1))));
    EXPECT_FALSE(ReadRipIcon(Bytes(good.substr(0, 3))));
    // Sizes that name no picture: width or height 0 or less.
    EXPECT_FALSE(ReadRipIcon(Bytes(std::string("\xFF\xFF\x00\x00", 4))));
    EXPECT_FALSE(ReadRipIcon(Bytes(std::string("\x00\x00\x00\x80", 4) + std::string(64, 'x'))));
    // The largest sizes announce half a gigabyte; a short file allocates nothing for it.
    const std::string huge("\xFF\x7F\xFF\x7F", 4);
    EXPECT_EQ(RipIconDataBytes(Bytes(huge)), size_t(32768) * 4 * 4096);
    EXPECT_FALSE(ReadRipIcon(Bytes(huge + std::string(100, '\0'))));
}

TEST(RipIcons, NamesKeepTheirLastComponent) {
    const std::pair<const char*, const char*> cases[] = {
        {"../x", "x"},
        {"/etc/passwd", "passwd"},
        {"C:\\X.ICN", "X.ICN"},
        {"C:X.ICN", "X.ICN"},
        {"a\\b/c.icn", "c.icn"},
        {"..", ""},
        {"dir/..", ""},
        {"dir/", ""},
        {"", ""},
    };
    for (const auto& [name, kept] : cases)
        EXPECT_EQ(RipIconFileName(name), kept) << name;
}

TEST(RipIcons, HostileNamesStayInTheFolder) {
    TScratchDir scratch;
    const std::string icons = scratch.File("icons");
    ASSERT_TRUE(hostfs::MakeDirectory(icons));
    WriteBytes(scratch.File("secret.icn"), EncodeRipIcon(RandomImage(4, 4, 2)));
    TXYBitmap clip{RandomImage(5, 3, 4), 0, 0};
    for (const char* name : {"../x", "/etc/passwd", "C:\\X.ICN", "..\\..\\y.icn"})
        EXPECT_TRUE(WriteRipIcon(&clip, name, "", icons)) << name;
    EXPECT_FALSE(WriteRipIcon(&clip, "..", "", icons));
    EXPECT_FALSE(WriteRipIcon(&clip, "sub/", "", icons));
    EXPECT_EQ(Entries(icons), (std::set<std::string>{"x", "passwd", "X.ICN", "y.icn"}));
    EXPECT_EQ(Entries(scratch.Path()), (std::set<std::string>{"icons", "secret.icn"}));

    // Reads see only what is in the folders.
    std::string path;
    EXPECT_FALSE(FindRipIconFile(path, "../secret.icn", "", icons));
    EXPECT_EQ(path, icons + "/secret.icn");
    TRipIconCache cache(kRipIconCacheSize);
    EXPECT_EQ(LoadRipIcon(cache, "../secret", "", icons), nullptr);
    EXPECT_EQ(LoadRipIcon(cache, "..", "", icons), nullptr);
    // A folder of an icon's name is no icon.
    ASSERT_TRUE(hostfs::MakeDirectory(icons + "/dir.icn"));
    EXPECT_FALSE(FindRipIconFile(path, "dir.icn", "", icons));
    // The name's last component is found, ignoring its case.
    const TRipImage* x = LoadRipIcon(cache, "C:\\DOS\\X.icn", "", icons);
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->pixels, clip.image.pixels);
}

TEST(RipIcons, WriteThenLoadGivesTheSameIndices) {
    TScratchDir scratch;
    const std::string connection = scratch.File("bbs"), global = scratch.File("global");
    ASSERT_TRUE(hostfs::MakeDirectory(connection));
    ASSERT_TRUE(hostfs::MakeDirectory(global));
    TRipCanvas canvas;
    canvas.FillRect({0, 0, 639, 349}, TRipBrush{6, 13, {}});
    canvas.SetPen({3, 1, 2});
    canvas.Ellipse({5, 5, 60, 40});
    const auto clip = TakeRipImage(canvas, {630, 340, 700, 400});
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->image.width, 10); // clipped to the picture
    EXPECT_EQ(clip->image.height, 10);
    const auto shape = TakeRipImage(canvas, {0, 0, 66, 44});
    ASSERT_TRUE(shape);
    EXPECT_FALSE(TakeRipImage(canvas, {640, 0, 700, 10}));

    // Written in the connection's folder when it has one.
    EXPECT_FALSE(WriteRipIcon(nullptr, "none.icn", connection, global));
    ASSERT_TRUE(WriteRipIcon(&*shape, "shape.icn", connection, global));
    EXPECT_TRUE(hostfs::FileExists(connection + "/shape.icn"));
    EXPECT_FALSE(hostfs::FileExists(global + "/shape.icn"));
    EXPECT_EQ(hostfs::FileStamp(connection + "/shape.icn").size, 4 + 45 * 4 * 9);
    TRipIconCache cache(kRipIconCacheSize);
    // ".icn" is added to a name without a dot; both names are entries of their own.
    const TRipImage* a = LoadRipIcon(cache, "SHAPE", connection, global);
    const TRipImage* b = LoadRipIcon(cache, "shape.icn", connection, global);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(cache.Count(), 2);
    EXPECT_EQ(a->pixels, shape->image.pixels);
    EXPECT_EQ(LoadRipIcon(cache, "SHAPE", connection, global), a);

    // The global folder after the connection's; a write over an icon replaces it whole.
    ASSERT_TRUE(WriteRipIcon(&*clip, "only.icn", "", global));
    std::string path;
    hostfs::TFileStamp stamp;
    ASSERT_TRUE(FindRipIconFile(path, "ONLY.ICN", connection, global, &stamp));
    EXPECT_EQ(path, global + "/only.icn");
    EXPECT_EQ(stamp.size, 4 + 10 * 4 * 2);
    ASSERT_TRUE(WriteRipIcon(&*clip, "shape.icn", connection, global));
    EXPECT_EQ(hostfs::FileStamp(connection + "/shape.icn").size, 4 + 10 * 4 * 2);
    EXPECT_EQ(Entries(connection), (std::set<std::string>{"shape.icn"}));
    // Not found: the path it would have in the connection's folder.
    EXPECT_FALSE(FindRipIconFile(path, "gone.icn", connection, global));
    EXPECT_EQ(path, connection + "/gone.icn");
    // An unwritable place: nothing written, nothing left behind.
    EXPECT_FALSE(WriteRipIcon(&*clip, "x.icn", scratch.File("missing"), global));
}

TEST(RipIcons, ShortIconIsNotFound) {
    TScratchDir scratch;
    const std::string good = EncodeRipIcon(RandomImage(16, 8, 5));
    WriteBytes(scratch.File("short.icn"), good.substr(0, good.size() - 3));
    WriteBytes(scratch.File("tiny.icn"), "\x01");
    WriteBytes(scratch.File("huge.icn"), std::string("\xFF\x7F\xFF\x7F", 4) + good);
    TRipIconCache cache(kRipIconCacheSize);
    for (const char* name : {"short", "tiny", "huge", "missing"})
        EXPECT_EQ(LoadRipIcon(cache, name, "", scratch.Path()), nullptr) << name;
    EXPECT_EQ(cache.Count(), 0);
}

// A cache that records what it releases.
class TRecordingCache : public TAbsCache {
public:
    using TAbsCache::TAbsCache;
    ~TRecordingCache() override { Flush(); }
    std::vector<intptr_t> released;

protected:
    void Release(void* value) override { released.push_back(reinterpret_cast<intptr_t>(value)); }
};

void* Value(intptr_t v) {
    return reinterpret_cast<void*>(v);
}

TEST(RipIcons, CacheEvictsTheLeastRecentlyUsed) {
    TRecordingCache cache(kRipIconCacheSize);
    for (intptr_t i = 1; i <= 32; ++i)
        cache.Insert("icon" + std::to_string(i), Value(i));
    EXPECT_TRUE(cache.released.empty());
    // Icon 1 was loaded first but used last: icon 2 is the one used longest ago.
    EXPECT_EQ(cache.Lookup("icon1"), Value(1));
    cache.Insert("icon33", Value(33));
    EXPECT_EQ(cache.released, std::vector<intptr_t>{2});
    EXPECT_EQ(cache.Lookup("icon2"), nullptr);
    EXPECT_EQ(cache.Lookup("icon1"), Value(1));
    EXPECT_EQ(cache.Count(), 32);
    cache.Flush();
    EXPECT_EQ(cache.Count(), 0);
    EXPECT_EQ(cache.released.size(), 33u);

    TRecordingCache one(0); // counts as one
    one.Insert("a", Value(1));
    one.Insert("b", Value(2));
    EXPECT_EQ(one.Count(), 1);
    EXPECT_EQ(one.released, std::vector<intptr_t>{1});

    // The icon cache deletes what leaves it (checked by the leak sanitizer).
    TRipIconCache icons(2);
    for (int i = 0; i < 5; ++i)
        icons.Insert(std::to_string(i), new TRipImage(RandomImage(2, 2, unsigned(i))));
    EXPECT_EQ(icons.Count(), 2);
}

TEST(RipIcons, FiveDrawingModes) {
    const TRipImage image{3, 1, {0, 5, 12}};
    struct {
        int mode;
        const char* row; // the picture under it is 6 6 6
    } cases[] = {{0, "\x00\x05\x0C"}, {1, "\x06\x03\x0A"}, {2, "\x06\x07\x0E"},
                 {3, "\x00\x04\x04"}, {4, "\x0F\x0A\x03"}, {5, "\x06\x06\x06"}};
    for (const auto& c : cases) {
        TRipCanvas canvas;
        canvas.FillRect({0, 0, 2, 0}, TRipBrush{1, 6, {}});
        DrawRipImage(canvas, 0, 0, image, c.mode);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(canvas.Pixel(x, 0), uint8_t(c.row[x])) << "mode " << c.mode << " x " << x;
    }
    // Mode 4 of a black image is index 15 everywhere; what falls off the picture is dropped.
    TRipCanvas canvas;
    const TRipImage black{20, 20, std::vector<uint8_t>(400, 0)};
    DrawRipImage(canvas, -10, 340, black, 4);
    EXPECT_EQ(canvas.Pixel(0, 349), 15);
    EXPECT_EQ(canvas.Pixel(9, 340), 15);
    EXPECT_EQ(canvas.Pixel(10, 340), 0);
    EXPECT_EQ(canvas.Pixel(0, 339), 0);
    DrawRipImage(canvas, 32000, -32000, black, 0);
}

class TRecordingText : public TRipIconText {
public:
    struct TCall {
        int x, y;
        std::string text;
        uint8_t colour;
        bool operator==(const TCall&) const = default;
    };
    std::vector<TCall> calls;
    void DrawSmallText(TRipCanvas&, int x, int y, std::string_view text, uint8_t colour) override {
        calls.push_back({x, y, std::string(text), colour});
    }
};

TEST(RipIcons, IconNotFoundBox) {
    TRipCanvas canvas;
    canvas.SetRop(TRipRop::Xor);
    TRecordingText text;
    DrawRipIconNotFound(canvas, 100, 50, "GONE.ICN", text);
    EXPECT_EQ(canvas.Pixel(100, 50), 12);
    EXPECT_EQ(canvas.Pixel(214, 79), 12);
    EXPECT_EQ(canvas.Pixel(215, 79), 0);
    EXPECT_EQ(canvas.Pixel(150, 60), 0);
    EXPECT_EQ(canvas.Rop(), TRipRop::Xor); // the write mode is kept
    const std::vector<TRecordingText::TCall> want = {{102, 55, "Icon not found", 12},
                                                     {110, 68, "GONE.ICN", 12}};
    EXPECT_EQ(text.calls, want);
}

} // namespace
