/*
 * Plays a recorded RIPscrip scene through the emulation and compares the final picture and the
 * replies with files stored beside the scene. RunRipBytes does the playing on a temporary copy of
 * the icons, and MatchesGolden feeds it a scene, reads the expected PNG and reply text, and
 * reports any difference. Pictures are kept as indexed PNGs so that colour numbers are compared,
 * and replies are escaped into printable text. With ZV_RIP_GOLDEN_UPDATE set to 1 the expected
 * files are rewritten first.
 */
#include "rip_golden.h"

#include <QImage>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdlib.h>

#include "rip/rip_icon_files.h"
#include "terminal/emulation_numbers.h"

namespace rip {

namespace fs = std::filesystem;

// The folder name changes from run to run, so it is replaced by a fixed word to keep replies
// comparable. A file a.icn in it is logged as "ICONS/a.icn".
void TGoldenEnvironment::StartTransfer(bool upload, int protocol, const std::string& path) {
    // The folder is the test's own; the reply names what is inside it.
    std::string shown = path;
    if (shown.rfind(folder, 0) == 0)
        shown = "ICONS" + shown.substr(folder.size());
    transfers.push_back((upload ? "up " : "down ") + std::to_string(protocol) + " " + shown);
}

TGoldenRun RunRipBytes(std::string_view bytes, const std::string& iconFolder) {
    // The scene runs on a copy of the icon folder: icon writes land there.
    char name[] = "/tmp/rip_golden_XXXXXX";
    // mkdtemp fills in the X's of name in place, so name holds the real path once it succeeds.
    const fs::path copy = mkdtemp(name) ? fs::path(name) : fs::temp_directory_path();
    if (fs::is_directory(iconFolder))
        fs::copy(iconFolder, copy,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    TGoldenEnvironment env;
    env.folder = copy.string();
    TRipIconFiles icons(env.folder, ProgramFontEngine());
    TRipEmulation emu;
    emu.SetIconStore(&icons);
    emu.SetOptions(DefaultEmulationOptions(kEmulationRipscrip));
    emu.SetEnvironment(&env);
    emu.Create();
    TGoldenRun run;
    size_t transfers = 0;
    // Moves new output into run.replies: first the waiting bytes, then the transfers started since
    // the last call, in angle brackets. The transfers counter keeps its place between calls, so
    // none is logged twice.
    auto drain = [&] {
        uint8_t b;
        while (emu.TakeOutgoing(b))
            run.replies += char(b);
        for (; transfers < env.transfers.size(); ++transfers)
            run.replies += "<" + env.transfers[transfers] + ">";
    };
    // Feeds the scene in blocks of 256 bytes, so commands can be split across calls. substr
    // shortens the last block, and draining after each one keeps bytes and transfers near their
    // true order.
    for (size_t at = 0; at < bytes.size(); at += 256) {
        emu.Receive(bytes.substr(at, 256));
        drain();
    }
    emu.Update(true);
    drain();
    // Copied out because the emulation and its picture end with this function.
    const auto span = emu.Picture().Pixels();
    run.pixels.assign(span.begin(), span.end());
    run.colours = emu.Picture().ColourTable();
    std::error_code ignored;
    // Deletes just a folder created above; the shared temp directory used as a fallback does not
    // match the prefix and stays.
    if (copy.filename().string().rfind("rip_golden_", 0) == 0)
        fs::remove_all(copy, ignored);
    return run;
}

std::string RipSceneFolder() {
    return ZV_RIP_SCENES;
}

std::vector<std::string> RipSceneNames() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(RipSceneFolder()))
        if (entry.path().extension() == ".rip")
            names.push_back(entry.path().stem().string());
    // Directory order is unspecified, so sorting gives the same list everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

bool WriteIndexedPng(const std::string& path, const std::vector<uint8_t>& pixels, int width,
                     int height, const std::array<uint32_t, 32>& colours) {
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    // The table covers every byte value; indices from 32 up are shown as opaque black.
    for (int i = 0; i < 256; ++i)
        table.push_back(i < 32 ? (0xFF000000u | colours[size_t(i)]) : 0xFF000000u);
    image.setColorTable(table);
    // Copied row by row because QImage pads its scan lines to four bytes.
    for (int y = 0; y < height; ++y)
        std::copy_n(&pixels[size_t(y) * size_t(width)], width, image.scanLine(y));
    return image.save(QString::fromStdString(path), "PNG");
}

// Refuses any other format or size, since the caller compares colour indices byte by byte. The
// file's colour table is not compared.
bool ReadIndexedPng(const std::string& path, std::vector<uint8_t>& pixels, int width, int height) {
    QImage image;
    if (!image.load(QString::fromStdString(path), "PNG") ||
        image.format() != QImage::Format_Indexed8 || image.width() != width ||
        image.height() != height)
        return false;
    pixels.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy_n(image.constScanLine(y), width, &pixels[size_t(y) * size_t(width)]);
    return true;
}

std::string EscapeReply(std::string_view bytes) {
    std::string out;
    for (unsigned char c : bytes) {
        // The backslash is escaped too, so an escape cannot be confused with literal text: "go\r"
        // becomes go\x0D.
        if (c < 32 || c >= 127 || c == '\\') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else {
            out += char(c);
        }
    }
    return out;
}

namespace {

// A missing file gives empty text with found false. Trimming drops the newline that the update
// step adds to replies; scenes are read untrimmed because their bytes are input.
std::string ReadText(const std::string& path, bool& found, bool trim = true) {
    std::ifstream in(path, std::ios::binary);
    found = bool(in);
    std::ostringstream s;
    s << in.rdbuf();
    std::string text = s.str();
    while (trim && !text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

} // namespace

testing::AssertionResult MatchesGolden(const std::string& name) {
    const std::string base = RipSceneFolder() + "/" + name;
    bool found = false;
    const std::string scene = ReadText(base + ".rip", found, false);
    if (!found)
        return testing::AssertionFailure() << "no scene " << base << ".rip";
    const TGoldenRun run = RunRipBytes(scene, RipSceneFolder() + "/icons");
    const std::string replies = EscapeReply(run.replies);

    // Falls through to the comparison, which then reads back the files just written. A scene
    // without replies has its old reply file removed.
    if (const char* update = std::getenv("ZV_RIP_GOLDEN_UPDATE"); update && *update == '1') {
        WriteIndexedPng(base + ".png", run.pixels, kPictureWidth, kPictureHeight, run.colours);
        if (!replies.empty())
            std::ofstream(base + ".reply", std::ios::binary) << replies << "\n";
        else
            fs::remove(base + ".reply");
    }

    std::vector<uint8_t> expected;
    const bool havePicture = ReadIndexedPng(base + ".png", expected, kPictureWidth, kPictureHeight);
    bool haveReply = false;
    const std::string expectedReplies = ReadText(base + ".reply", haveReply);
    size_t differing = 0;
    std::vector<uint8_t> diff(run.pixels.size(), 0);
    if (havePicture)
        for (size_t i = 0; i < run.pixels.size(); ++i)
            if (run.pixels[i] != expected[i]) {
                diff[i] = 15;
                ++differing;
            }
    const bool pictureOk = havePicture && differing == 0;
    // No reply file means that no replies are expected.
    const bool repliesOk = replies == (haveReply ? expectedReplies : std::string());
    if (pictureOk && repliesOk)
        return testing::AssertionSuccess();

    const fs::path out = fs::path(ZV_RIP_GOLDEN_OUT);
    fs::create_directories(out);
    const std::string actualPath = (out / (name + ".actual.png")).string();
    WriteIndexedPng(actualPath, run.pixels, kPictureWidth, kPictureHeight, run.colours);
    // Shows the diff in black and white: matching pixels are 0, differing ones 15, the one entry
    // that is not black.
    std::array<uint32_t, 32> mono{};
    mono[15] = 0xFFFFFF;
    if (havePicture)
        WriteIndexedPng((out / (name + ".diff.png")).string(), diff, kPictureWidth, kPictureHeight,
                        mono);
    auto failure = testing::AssertionFailure();
    if (!havePicture)
        failure << name << ": no expected picture " << base << ".png; ";
    else if (differing)
        failure << name << ": " << differing << " pixels differ; ";
    if (!repliesOk)
        failure << name << ": replies \"" << replies << "\", expected \"" << expectedReplies
                << "\"; ";
    return failure << "actual picture in " << actualPath;
}

} // namespace rip
