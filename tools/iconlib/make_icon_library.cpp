// Draws the program's entry icons and writes them as the icon library boardico.dll (a
// 16-bit New Executable holding only icon and icon-group resources) and as one .ico file
// each. Every icon comes in 32x32 and 16x16, with 16 and with 256 colours. Group 1 is the
// icon of the phonebook's default entry.
//
// make_icon_library OUTPUT_FOLDER
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

// A design's draw function paints a TCanvas with palette indices, once per size, and IconImage
// encodes that canvas once per colour depth. The resulting TImage list goes two ways: IcoFile
// wraps one icon's images straight away, and LibraryFile packs the lists of every icon at the end.
// Both containers rely on the images keeping the order in which ImagesOf made them. The binary
// writers append zeroed space first and fill in offsets afterwards, so the tables have to be sized
// before anything that follows them is placed.
struct TRgb {
    uint8_t r, g, b;
};

// The 16 colours of the default palette.
constexpr TRgb kVga[16] = {{0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
                           {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
                           {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
                           {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
// Each value is an index into kVga and also the pixel value of a 16-colour image, so the order
// here must match that table.
enum : int {
    Black,
    Maroon,
    Green,
    Olive,
    Navy,
    Purple,
    Teal,
    Silver,
    Grey,
    Red,
    Lime,
    Yellow,
    Blue,
    Fuchsia,
    Aqua,
    White
};

// A picture drawn in 32 units across, at any size; pixels hold a colour or nothing.
class TCanvas {
public:
    // Every pixel starts at -1, which stands for "nothing" and ends up transparent. Other values
    // must be 0 to 15, because IconImage indexes kVga with them.
    explicit TCanvas(int size) : size_(size), px_(size_t(size * size), -1) {}
    int Size() const { return size_; }
    int At(int x, int y) const { return px_[size_t(y * size_ + x)]; }

    // Tests the centre of each pixel in 32-unit coordinates. At size 16 a pixel is 2 units wide
    // and the centres lie at 1, 3, 5 and so on, so a strip from 12 to 13 covers none of them and
    // vanishes, while one from 15 to 16 is kept. Later fills overwrite earlier ones, which makes
    // the order of calls in a drawing its stacking order.
    void Fill(const std::function<bool(double, double)>& inside, int colour) {
        const double unit = 32.0 / size_;
        for (int y = 0; y < size_; ++y)
            for (int x = 0; x < size_; ++x)
                if (inside((x + 0.5) * unit, (y + 0.5) * unit))
                    px_[size_t(y * size_ + x)] = colour;
    }
    // The right and bottom edges are excluded, so rectangles that share an edge never claim the
    // same pixel.
    void Rect(double x0, double y0, double x1, double y1, int colour) {
        Fill([=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; }, colour);
    }
    // The border of width w lies wholly inside the given rectangle, so a frame with the same
    // corners as a Rect covers its rim.
    void Frame(double x0, double y0, double x1, double y1, double w, int colour) {
        Fill(
            [=](double x, double y) {
                return x >= x0 && x < x1 && y >= y0 && y < y1 &&
                       !(x >= x0 + w && x < x1 - w && y >= y0 + w && y < y1 - w);
            },
            colour);
    }
    // Both radii must be above zero, since the distances are divided by them.
    void Ellipse(double cx, double cy, double rx, double ry, int colour) {
        Fill(
            [=](double x, double y) {
                const double dx = (x - cx) / rx, dy = (y - cy) / ry;
                return dx * dx + dy * dy <= 1.0;
            },
            colour);
    }
    // The radius r is the outer edge; the band reaches inwards from it by w.
    void Ring(double cx, double cy, double r, double w, int colour) {
        Fill(
            [=](double x, double y) {
                const double d = std::hypot(x - cx, y - cy);
                return d <= r && d >= r - w;
            },
            colour);
    }
    // A line of width w from (x0, y0) to (x1, y1).
    void Line(double x0, double y0, double x1, double y1, double w, int colour) {
        Fill(
            [=](double x, double y) {
                const double vx = x1 - x0, vy = y1 - y0;
                const double len2 = vx * vx + vy * vy;
                // The position of the point along the line, 0 at the start and 1 at the end. A
                // line of no length takes 0 and becomes a dot instead of dividing by zero.
                double t = len2 > 0 ? ((x - x0) * vx + (y - y0) * vy) / len2 : 0;
                // Clamping measures points beyond either end from that end, which gives the line
                // round caps.
                t = std::clamp(t, 0.0, 1.0);
                return std::hypot(x - (x0 + t * vx), y - (y0 + t * vy)) <= w / 2;
            },
            colour);
    }
    void Triangle(double ax, double ay, double bx, double by, double cx, double cy, int colour) {
        Fill(
            [=](double x, double y) {
                // The sign tells on which side of the line p to q the point r lies.
                auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
                    return (qx - px) * (ry - py) - (qy - py) * (rx - px);
                };
                const double d1 = side(ax, ay, bx, by, x, y), d2 = side(bx, by, cx, cy, x, y),
                             d3 = side(cx, cy, ax, ay, x, y);
                // A point is inside when it is on the same side of all three edges. Accepting both
                // signs lets the corners be given in either turning direction, and the zeros
                // include the edges.
                return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
            },
            colour);
    }

private:
    int size_;
    std::vector<int> px_;
};

// The draw function runs once for each image size, so it has to work in the canvas's 32 units and
// not in pixels.
struct TIconDesign {
    const char* file; // the .ico file of this icon
    void (*draw)(TCanvas&);
};

void DrawTerminal(TCanvas& c) {
    c.Rect(3, 3, 29, 23, Grey);
    c.Rect(5, 5, 27, 21, Black);
    c.Rect(7, 8, 15, 10, Lime);
    c.Rect(7, 12, 21, 14, Lime);
    c.Rect(7, 16, 11, 18, Lime);
    c.Rect(12, 23, 20, 26, Grey);
    c.Rect(6, 26, 26, 29, Silver);
}

void DrawBoard(TCanvas& c) {
    // A screen with a bulletin pinned to it and a telephone line.
    c.Rect(2, 2, 30, 22, Navy);
    c.Frame(2, 2, 30, 22, 2, Silver);
    c.Rect(7, 6, 25, 18, White);
    c.Rect(9, 8, 23, 10, Red);
    c.Rect(9, 12, 21, 13, Black);
    c.Rect(9, 15, 18, 16, Black);
    c.Ellipse(16, 6, 2, 2, Yellow);
    c.Rect(13, 22, 19, 25, Grey);
    c.Rect(4, 25, 28, 29, Silver);
    c.Rect(22, 26, 26, 28, Lime);
}

void DrawModem(TCanvas& c) {
    c.Rect(2, 12, 30, 24, Silver);
    c.Frame(2, 12, 30, 24, 1.5, Grey);
    c.Rect(5, 17, 8, 19, Red);
    c.Rect(10, 17, 13, 19, Lime);
    c.Rect(15, 17, 18, 19, Lime);
    c.Rect(20, 17, 23, 19, Yellow);
    c.Line(26, 12, 28, 4, 1.5, Black);
    // Drawn after the line so that the ring lies over its upper end.
    c.Ring(28, 4, 3, 1, Teal);
}

void DrawGlobe(TCanvas& c) {
    c.Ellipse(16, 16, 13, 13, Blue);
    c.Ellipse(12, 12, 5, 4, Green);
    c.Ellipse(20, 20, 6, 4, Green);
    c.Ellipse(22, 9, 3, 2, Green);
    c.Ring(16, 16, 13.5, 1.5, Navy);
    // A vertical line through the middle, cut off at the globe's edge. At size 32 it takes the two
    // columns with centres 15.5 and 16.5; at size 16 the nearest centres, 15 and 17, are 1 unit
    // away and it doesn't appear.
    c.Fill([](double x,
              double y) { return std::fabs(x - 16) < 0.8 && std::hypot(x - 16, y - 16) < 13; },
           Aqua);
}

void DrawPhone(TCanvas& c) {
    c.Rect(5, 16, 27, 29, Maroon);
    c.Ellipse(16, 22, 5, 5, Silver);
    c.Ellipse(16, 22, 2, 2, Black);
    c.Rect(3, 8, 29, 12, Red);
    c.Rect(3, 8, 8, 15, Red);
    c.Rect(24, 8, 29, 15, Red);
}

void DrawFax(TCanvas& c) {
    c.Rect(9, 2, 23, 14, White);
    c.Rect(11, 5, 21, 6, Grey);
    c.Rect(11, 8, 19, 9, Grey);
    c.Rect(3, 13, 29, 28, Silver);
    c.Frame(3, 13, 29, 28, 1.5, Grey);
    c.Rect(6, 17, 16, 24, Teal);
    c.Rect(19, 17, 21, 19, Black);
    c.Rect(23, 17, 25, 19, Black);
    c.Rect(19, 21, 21, 23, Black);
    c.Rect(23, 21, 25, 23, Black);
}

void DrawMail(TCanvas& c) {
    c.Rect(2, 7, 30, 25, Yellow);
    c.Frame(2, 7, 30, 25, 1, Olive);
    c.Line(2.5, 7.5, 16, 18, 1.5, Olive);
    c.Line(29.5, 7.5, 16, 18, 1.5, Olive);
}

void DrawDisk(TCanvas& c) {
    c.Rect(4, 4, 28, 28, Navy);
    // Colour -1 erases: the top right corner of the square becomes transparent again. It must
    // follow the navy rectangle, which would otherwise fill the corner.
    c.Triangle(24, 4, 28, 4, 28, 8, -1);
    c.Rect(9, 4, 22, 12, Silver);
    c.Rect(17, 5, 20, 11, Navy);
    c.Rect(8, 16, 24, 28, White);
    c.Rect(10, 19, 22, 20, Grey);
    c.Rect(10, 23, 22, 24, Grey);
}

// Group n of the library is icon n here; group 1 is the default entry's.
const TIconDesign kIcons[] = {
    {"terminal.ico", DrawTerminal}, {"board.ico", DrawBoard}, {"modem.ico", DrawModem},
    {"globe.ico", DrawGlobe},       {"phone.ico", DrawPhone}, {"fax.ico", DrawFax},
    {"mail.ico", DrawMail},         {"disk.ico", DrawDisk},
};

// Overwrites two bytes that must already exist, low byte first: 0x1234 is stored as 34 12. The Add
// functions grow the string before calling this.
void Put16(std::string& s, size_t at, uint16_t v) {
    s[at] = char(v & 0xFF);
    s[at + 1] = char(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
    Put16(s, at, uint16_t(v));
    Put16(s, at + 2, uint16_t(v >> 16));
}
void Add16(std::string& s, uint16_t v) {
    s.resize(s.size() + 2);
    Put16(s, s.size() - 2, v);
}
void Add32(std::string& s, uint32_t v) {
    s.resize(s.size() + 4);
    Put32(s, s.size() - 4, v);
}

// The 256-colour palette: the 16 default colours, a 6x6x6 cube, then greys.
std::vector<TRgb> Palette256() {
    std::vector<TRgb> p(kVga, kVga + 16);
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p.push_back({uint8_t(r * 51), uint8_t(g * 51), uint8_t(b * 51)});
    // The cube ends at 16 + 216 = 232 entries, so 24 greys remain, running from 8 in steps of 10
    // up to 238.
    while (p.size() < 256) {
        const uint8_t v = uint8_t(8 + (p.size() - 232) * 10);
        p.push_back({v, v, v});
    }
    return p;
}

// Compares squared distances, with -1 meaning that nothing has been measured yet. On a tie the
// lower index wins, so a colour found both among the first 16 and in the cube gets the default
// entry.
int NearestIndex(const std::vector<TRgb>& palette, int r, int g, int b) {
    int best = 0;
    long bestDistance = -1;
    for (size_t i = 0; i < palette.size(); ++i) {
        const long dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
        const long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = int(i);
            bestDistance = d;
        }
    }
    return best;
}

// One icon image as an icon resource holds it: the header (height doubled), the colours,
// the XOR bits and the AND mask, rows bottom to top.
std::string IconImage(const TCanvas& c, int bits) {
    const int n = c.Size();
    const std::vector<TRgb> palette = bits == 4 ? std::vector<TRgb>(kVga, kVga + 16) : Palette256();
    // Rows are padded to whole 4-byte units. A mask row of 16 pixels needs 2 bytes but takes 4; a
    // 32-pixel row at 4 bits takes exactly 16.
    const uint32_t xorStride = ((uint32_t(n) * uint32_t(bits) + 31) / 32) * 4;
    const uint32_t andStride = ((uint32_t(n) + 31) / 32) * 4;
    std::string s(40, '\0');
    Put32(s, 0, 40);
    Put32(s, 4, uint32_t(n));
    // Twice the real height, because the colour rows and the mask rows count together.
    Put32(s, 8, uint32_t(2 * n));
    Put16(s, 12, 1);
    Put16(s, 14, uint16_t(bits));
    Put32(s, 20, (xorStride + andStride) * uint32_t(n));
    for (const TRgb& p : palette) {
        // Palette entries are stored blue, green, red and then a zero byte.
        s += char(p.b);
        s += char(p.g);
        s += char(p.r);
        s += '\0';
    }
    for (int y = n - 1; y >= 0; --y) {
        std::string row(xorStride, '\0');
        for (int x = 0; x < n; ++x) {
            const int colour = c.At(x, y);
            // A transparent pixel keeps index 0, black. Where the mask bit is set the colour is
            // XORed with the background, and black leaves that unchanged.
            int index = 0;
            if (colour >= 0 && bits == 4) {
                index = colour;
            } else if (colour >= 0) {
                // The 256-colour image is lit from the top left.
                const double light = 1.15 - 0.3 * (x + y) / (2.0 * n);
                const TRgb base = kVga[colour];
                index = NearestIndex(palette, std::min(255, int(base.r * light + 0.5)),
                                     std::min(255, int(base.g * light + 0.5)),
                                     std::min(255, int(base.b * light + 0.5)));
            }
            // Two pixels share a byte at 4 bits, the even x in the high half. Grey (8) followed by
            // White (15) gives 0x8F.
            if (bits == 4)
                row[size_t(x / 2)] = char(uint8_t(row[size_t(x / 2)]) | (index << (x % 2 ? 0 : 4)));
            else
                row[size_t(x)] = char(index);
        }
        s += row;
    }
    for (int y = n - 1; y >= 0; --y) {
        std::string row(andStride, '\0');
        // A set bit means transparent, and the leftmost pixel is the highest bit: x = 9 sets 0x40
        // in byte 1.
        for (int x = 0; x < n; ++x)
            if (c.At(x, y) < 0)
                row[size_t(x / 8)] = char(uint8_t(row[size_t(x / 8)]) | (0x80 >> (x % 8)));
        s += row;
    }
    return s;
}

struct TImage {
    int size;
    int bits;
    std::string bytes;
};

// The order is 32 pixels at 4 and 8 bits, then 16 pixels at 4 and 8 bits. One canvas serves both
// depths, since the shading is added only on encoding.
std::vector<TImage> ImagesOf(const TIconDesign& design) {
    std::vector<TImage> images;
    for (int size : {32, 16}) {
        TCanvas canvas(size);
        design.draw(canvas);
        for (int bits : {4, 8})
            images.push_back({size, bits, IconImage(canvas, bits)});
    }
    return images;
}

// Width, height, colour count (0 for 256), reserved, planes, bits, size: the start of an
// .ico entry and of an icon-group entry alike.
void AddDirectoryEntry(std::string& s, const TImage& image) {
    // Width and height have one byte each, so sizes must stay below 256.
    s += char(image.size);
    s += char(image.size);
    s += char(image.bits == 4 ? 16 : 0);
    s += '\0';
    Add16(s, 1);
    Add16(s, uint16_t(image.bits));
    Add32(s, uint32_t(image.bytes.size()));
}

std::string IcoFile(const std::vector<TImage>& images) {
    std::string s;
    Add16(s, 0);
    Add16(s, 1);
    Add16(s, uint16_t(images.size()));
    // Image data begins after the 6-byte header and one 16-byte entry per image: 12 bytes from
    // AddDirectoryEntry and 4 for the offset. With four images the first starts at 70 and, being
    // 744 bytes long, puts the second at 814.
    uint32_t offset = uint32_t(6 + 16 * images.size());
    for (const TImage& image : images) {
        AddDirectoryEntry(s, image);
        Add32(s, offset);
        offset += uint32_t(image.bytes.size());
    }
    for (const TImage& image : images)
        s += image.bytes;
    return s;
}

constexpr int kAlignShift = 3; // the images are whole multiples of 8 bytes

// Pads with zeros to the next multiple of 8 and leaves an aligned length alone: 733 becomes 736.
void Align(std::string& s) {
    s.resize((s.size() + (1u << kAlignShift) - 1) & ~size_t((1u << kAlignShift) - 1), '\0');
}

// The length goes into a single byte, so the text can have at most 255 characters.
void AddCounted(std::string& s, const std::string& text) {
    s += char(text.size());
    s += text;
}

// The library: an MZ header and stub, the New Executable header and its tables, then the
// resources, each starting on an 8-byte boundary.
std::string LibraryFile(const std::vector<std::vector<TImage>>& icons) {
    std::vector<std::string> iconRes, groupRes;
    for (size_t g = 0; g < icons.size(); ++g) {
        std::string group;
        Add16(group, 0);
        Add16(group, 1);
        Add16(group, uint16_t(icons[g].size()));
        for (const TImage& image : icons[g]) {
            AddDirectoryEntry(group, image);
            // Ids run on across the groups: with four images each, group 1 refers to icons 1 to 4
            // and group 2 to 5 to 8. They must agree with the ids that place gives out below.
            Add16(group, uint16_t(iconRes.size() + 1)); // icon ids count from 1
            iconRes.push_back(image.bytes);
        }
        groupRes.push_back(group);
    }

    std::string s(64, '\0');
    s[0] = 'M';
    s[1] = 'Z';
    Put16(s, 2, 0x80); // bytes on the last page (the stub's size)
    Put16(s, 4, 1);    // pages
    Put16(s, 8, 4);    // header paragraphs
    Put16(s, 10, 0);   // minimum extra paragraphs
    Put16(s, 12, 0xFFFF);
    Put16(s, 16, 0xB8); // stack pointer
    Put16(s, 24, 0x40); // relocation table: a New Executable follows
    Put32(s, 60, 0x80); // the new header
    // The stub run under DOS: print the message and end.
    const uint8_t stub[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09,
                            0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
    s.append(reinterpret_cast<const char*>(stub), sizeof stub);
    s += "This is an icon library.\r\n$";
    // Fills up to the new header's fixed position. Stub and message must fit below 0x80, as this
    // would cut off anything longer.
    s.resize(0x80, '\0');

    const size_t ne = s.size();
    s.resize(ne + 64, '\0');
    // The tables after the header, in this order: resources, resident names, module
    // references (none), imported names, entry table; then the non-resident names.
    std::string res;
    Add16(res, kAlignShift);
    const size_t iconTypeAt = res.size();
    // The high bit marks a type given by number, here 3 for icons; 0x800E below is 14 for icon
    // groups.
    Add16(res, 0x8003);
    Add16(res, uint16_t(iconRes.size()));
    Add32(res, 0);
    const size_t iconNamesAt = res.size();
    // Reserves 12 zeroed bytes per resource. Their contents depend on file positions that are
    // known only once all the tables are in place, so place fills them in later.
    res.resize(res.size() + 12 * iconRes.size(), '\0');
    Add16(res, 0x800E);
    Add16(res, uint16_t(groupRes.size()));
    Add32(res, 0);
    const size_t groupNamesAt = res.size();
    res.resize(res.size() + 12 * groupRes.size(), '\0');
    Add16(res, 0); // end of the types
    res += '\0';   // no resource names
    (void)iconTypeAt;

    std::string resident;
    AddCounted(resident, "BOARDICO");
    Add16(resident, 0);
    resident += '\0';
    const std::string imported(1, '\0');
    const std::string entries(2, '\0');
    std::string nonResident;
    AddCounted(nonResident, "Phonebook entry icons");
    Add16(nonResident, 0);
    nonResident += '\0';

    // These offsets count from the start of the New Executable header and must follow the order in
    // which the tables are appended below. With 8 icons the resource table takes 501 bytes, so the
    // resident names start at 565.
    const uint16_t resAt = 64;
    const uint16_t residentAt = uint16_t(resAt + res.size());
    const uint16_t modRefAt = uint16_t(residentAt + resident.size());
    // There are no module references, so that table has no length and the next one starts at the
    // same offset.
    const uint16_t importedAt = modRefAt;
    const uint16_t entryAt = uint16_t(importedAt + imported.size());
    // Unlike the other offsets, this one counts from the start of the file, hence the added ne.
    const uint32_t nonResidentAt = uint32_t(ne + entryAt + entries.size());

    s[ne] = 'N';
    s[ne + 1] = 'E';
    s[ne + 2] = 5; // linker version
    s[ne + 3] = 1;
    Put16(s, ne + 4, entryAt);
    Put16(s, ne + 6, uint16_t(entries.size()));
    Put16(s, ne + 12, 0x8000); // a library without data
    Put16(s, ne + 32, uint16_t(nonResident.size()));
    Put16(s, ne + 34, resAt); // no segments: the segment table is empty
    Put16(s, ne + 36, resAt);
    Put16(s, ne + 38, residentAt);
    Put16(s, ne + 40, modRefAt);
    Put16(s, ne + 42, importedAt);
    Put32(s, ne + 44, nonResidentAt);
    Put16(s, ne + 50, kAlignShift);
    Put16(s, ne + 52, 0);
    s[ne + 54] = 2; // Windows
    Put16(s, ne + 62, 0x030A);

    s += res;
    s += resident;
    s += imported;
    s += entries;
    s += nonResident;

    // Entry positions are kept as offsets into s, not pointers, since appending resources can move
    // its storage.
    const size_t tableAt = ne + resAt;
    auto place = [&](const std::vector<std::string>& resources, size_t namesAt, uint16_t firstId) {
        for (size_t i = 0; i < resources.size(); ++i) {
            // Must come before the position is recorded: the table stores it in units of 8 bytes
            // and would lose any remainder. The tables end at 733, so the first icon starts at 736
            // and is recorded as 92.
            Align(s);
            const size_t name = tableAt + namesAt + 12 * i;
            Put16(s, name, uint16_t(s.size() >> kAlignShift));
            // The length is in the same units, rounded up: a group of 62 bytes is recorded as 8.
            Put16(s, name + 2,
                  uint16_t((resources[i].size() + (1u << kAlignShift) - 1) >> kAlignShift));
            Put16(s, name + 4, 0x1C30); // movable, pure, discardable
            // The high bit marks a numeric id instead of an offset to a name.
            Put16(s, name + 6, uint16_t(0x8000 | (firstId + i)));
            s += resources[i];
        }
    };
    // Both kinds count from 1 separately, as ids need to be unique only within a type.
    place(iconRes, iconNamesAt, 1);
    place(groupRes, groupNamesAt, 1);
    Align(s);
    return s;
}

bool Write(const std::string& path, const std::string& data) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        return false;
    }
    const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // Closing comes first in the test so that the file is closed even after a short write. Its
    // result matters too, because buffered data may reach the disk only then.
    if (std::fclose(f) != 0 || !ok) {
        std::perror(path.c_str());
        return false;
    }
    return true;
}

} // namespace

// Returns 2 for wrong arguments and 1 when a file can't be written. The output folder must already
// exist, and a failure stops the run but leaves the files written before it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon_library OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<std::vector<TImage>> icons;
    for (const TIconDesign& design : kIcons) {
        icons.push_back(ImagesOf(design));
        if (!Write(folder + "/" + design.file, IcoFile(icons.back())))
            return 1;
    }
    return Write(folder + "/boardico.dll", LibraryFile(icons)) ? 0 : 1;
}
