#include "tools/zvrc/rc_writer.h"

#include <cstdio>

namespace {

std::string Hex(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

std::string Num(int64_t v) {
    return std::to_string(v);
}

// "name, count" of a table, or "nullptr, 0" when it is empty.
std::string Table(const std::string& name, size_t count) {
    return count ? name + ", " + Num(int64_t(count)) : "nullptr, 0";
}

void WriteImages(std::string& out, const std::vector<TRcImage>& images, const char* kind,
                 const std::string& tableName) {
    for (const TRcImage& image : images) {
        std::string name = image.path.substr(image.path.rfind('/') + 1);
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 0x20)
                c = '?';
        out += "// " + name + "\n";
        out += "const unsigned char k" + std::string(kind) + Num(image.id) + "[] = {";
        for (size_t i = 0; i < image.data.size(); ++i) {
            if (i % 16 == 0)
                out += "\n   ";
            char buf[8];
            std::snprintf(buf, sizeof buf, " 0x%02X,", static_cast<unsigned char>(image.data[i]));
            out += buf;
        }
        out += "\n};\n";
    }
    if (images.empty())
        return;
    out += "const TResImage " + tableName + "[] = {\n";
    for (const TRcImage& image : images)
        out += "    {" + Num(image.id) + ", k" + kind + Num(image.id) + ", " +
               Num(int64_t(image.data.size())) + "},\n";
    out += "};\n\n";
}

} // namespace

std::string CppStringLiteral(const std::string& bytes) {
    std::string out = "\"";
    for (char ch : bytes) {
        unsigned char c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += char(c);
        } else {
            // Three octal digits always end the escape, whatever follows.
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

std::string WriteRcSource(const TRcScript& script, const std::string& module,
                          const std::string& symbol) {
    std::string out;
    out += "// Resources of " + module + ", written by zvrc: do not edit.\n";
    out += "#include \"platform/sys/resources.h\"\n\n";
    out += "namespace {\n\n";

    if (!script.strings.empty()) {
        out += "const TResString kStrings[] = {\n";
        for (const TRcString& s : script.strings)
            out += "    {" + Num(s.id) + ", " + CppStringLiteral(s.text) + "},\n";
        out += "};\n\n";
    }

    for (const TRcMenu& menu : script.menus) {
        out += "const TResMenuItem kMenu" + Num(menu.id) + "[] = {\n";
        for (const TRcMenuItem& item : menu.items)
            out += "    {" + Num(item.level) + ", " + Num(item.kind) + ", " + Num(item.id) + ", " +
                   Num(item.flags) + ", " + CppStringLiteral(item.text) + "},\n";
        if (menu.items.empty())
            out += "    {0, 0, 0, 0, nullptr},\n"; // no empty arrays in C++; the count is 0
        out += "};\n";
    }
    if (!script.menus.empty()) {
        out += "const TResMenu kMenus[] = {\n";
        for (const TRcMenu& menu : script.menus)
            out += "    {" + Num(menu.id) + ", kMenu" + Num(menu.id) + ", " +
                   Num(int64_t(menu.items.size())) + "},\n";
        out += "};\n\n";
    }

    for (const TRcDialog& d : script.dialogs) {
        out += "const TResControl kDialog" + Num(d.id) + "[] = {\n";
        for (const TRcControl& c : d.controls)
            out += "    {" + CppStringLiteral(c.className) + ", " + CppStringLiteral(c.text) +
                   ", " + Num(c.id) + ", " + Hex(c.style) + ", " + Hex(c.exStyle) + ", " +
                   Num(c.x) + ", " + Num(c.y) + ", " + Num(c.cx) + ", " + Num(c.cy) + "},\n";
        if (d.controls.empty())
            out += "    {\"\", \"\", 0, 0, 0, 0, 0, 0, 0},\n";
        out += "};\n";
    }
    if (!script.dialogs.empty()) {
        out += "const TResDialog kDialogs[] = {\n";
        for (const TRcDialog& d : script.dialogs)
            out += "    {" + Num(d.id) + ", " + Hex(d.style) + ", " + Num(d.x) + ", " + Num(d.y) +
                   ", " + Num(d.cx) + ", " + Num(d.cy) + ", " + CppStringLiteral(d.caption) + ", " +
                   CppStringLiteral(d.className) + ", " + CppStringLiteral(d.fontName) + ", " +
                   Num(d.fontSize) + ", kDialog" + Num(d.id) + ", " +
                   Num(int64_t(d.controls.size())) + ", " + Hex(d.exStyle) + "},\n";
        out += "};\n\n";
    }

    for (const TRcAccelTable& t : script.accelerators) {
        out += "const TResAccel kAccel" + Num(t.id) + "[] = {\n";
        for (const TRcAccel& a : t.entries)
            out += "    {" + Num(a.flags) + ", " + Num(a.key) + ", " + Num(a.id) + "},\n";
        if (t.entries.empty())
            out += "    {0, 0, 0},\n";
        out += "};\n";
    }
    if (!script.accelerators.empty()) {
        out += "const TResAccelTable kAccelerators[] = {\n";
        for (const TRcAccelTable& t : script.accelerators)
            out += "    {" + Num(t.id) + ", kAccel" + Num(t.id) + ", " +
                   Num(int64_t(t.entries.size())) + "},\n";
        out += "};\n\n";
    }

    WriteImages(out, script.bitmaps, "Bitmap", "kBitmaps");
    WriteImages(out, script.icons, "Icon", "kIcons");

    out += "} // namespace\n\n";
    out += "extern const TResourceModule " + symbol + ";\n";
    out += "const TResourceModule " + symbol + " = {\n";
    out += "    " + CppStringLiteral(module) + ",\n";
    out += "    " + Table("kStrings", script.strings.size()) + ",\n";
    out += "    " + Table("kMenus", script.menus.size()) + ",\n";
    out += "    " + Table("kDialogs", script.dialogs.size()) + ",\n";
    out += "    " + Table("kAccelerators", script.accelerators.size()) + ",\n";
    out += "    " + Table("kBitmaps", script.bitmaps.size()) + ",\n";
    out += "    " + Table("kIcons", script.icons.size()) + ",\n";
    out += "};\n";
    return out;
}
