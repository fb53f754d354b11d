// A large GIF received through the picture viewer's feed, as a transfer hands it over:
// 1024 x 768 pixels of 256 colours in blocks of 1024 bytes, each block decoded and drawn
// into the viewer's picture, the window repainted as the loop runs. Also the decoder alone
// on the same bytes, for the share the window takes (the BMP decoder too). Then the viewer of files
// opening a GIF and an 8-bit BMP of that size in its idle time, in the same run as the references
// reading the same files: giflib's DGifSlurp and Qt's BMP reader.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_app.h"
#include "platform/ui/frame_window.h"
#include "viewers/bmp_decoder.h"
#include "viewers/gif_decoder.h"
#include "viewers/picture_canvas.h"
#include "viewers/picture_download_window.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

int AppendToVector(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<std::vector<uint8_t>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

// Smooth bands with some noise, as a photograph reduced to 256 colours compresses.
const std::vector<uint8_t>& LargeGif() {
    static std::vector<uint8_t> bytes;
    if (!bytes.empty())
        return bytes;
    int error = 0;
    GifFileType* gif = EGifOpen(&bytes, AppendToVector, &error);
    std::vector<GifColorType> colors(256);
    for (int i = 0; i < 256; ++i)
        colors[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t((i * 7) & 255)};
    ColorMapObject* map = GifMakeMapObject(256, colors.data());
    EGifPutScreenDesc(gif, kWidth, kHeight, 8, 0, map);
    EGifPutImageDesc(gif, 0, 0, kWidth, kHeight, false, nullptr);
    std::vector<GifPixelType> line(kWidth);
    unsigned noise = 1;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            const double v = 128 + 100 * std::sin(x / 40.0) * std::cos(y / 55.0);
            line[size_t(x)] = GifPixelType(int(v) + int(noise >> 29));
        }
        EGifPutLine(gif, line.data(), kWidth);
    }
    GifFreeMapObject(map);
    EGifCloseFile(gif, &error);
    return bytes;
}

void BM_DownloadWindowFeed(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = LargeGif();
    TApplication& app = BenchApp();
    for (auto _ : state) {
        auto* viewer = new TPictureDownloadWindow(nullptr, nullptr, "large.gif");
        for (size_t at = 0; at < bytes.size(); at += 1024) {
            viewer->FeedPictureData(bytes.data() + at, std::min<size_t>(1024, bytes.size() - at));
            app.PumpWaitingMessages();
        }
        viewer->EndPictureData();
        benchmark::DoNotOptimize(viewer->Client().Canvas().Pixel(kWidth - 1, kHeight - 1));
        viewer->Destroy();
        delete viewer;
        DeleteClosedWindows();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * kWidth * kHeight,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DownloadWindowFeed)->Unit(benchmark::kMillisecond);

// A decoder's output into the viewer's picture, without the window.
struct TCanvasSink : TDecoderOutput {
    TPictureCanvas canvas;
    bool BeginImage(int16_t w, int16_t h, int16_t b) override { return canvas.Begin(w, h, b); }
    void SetPalette(const TPaletteEntry* e, int16_t n) override { canvas.SetPalette(e, n); }
    void WriteRow(int16_t x, int16_t y, int16_t n, const uint8_t* p) override {
        canvas.WriteRow(x, y, n, p);
    }
};

void BM_GifDecoderAlone(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = LargeGif();
    for (auto _ : state) {
        TCanvasSink sink;
        TGifDecoder d(sink);
        for (size_t at = 0; at < bytes.size(); at += 1024)
            d.Write(bytes.data() + at, std::min<size_t>(1024, bytes.size() - at));
        benchmark::DoNotOptimize(sink.canvas.Pixel(0, 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_GifDecoderAlone)->Unit(benchmark::kMillisecond);

// The same picture as an 8-bit BMP: bottom-up rows padded to 4 bytes, a full palette.
std::vector<uint8_t> LargeBmp() {
    const uint32_t rowBytes = (kWidth + 3) & ~3u, data = 14 + 40 + 256 * 4;
    const uint32_t size = data + rowBytes * kHeight;
    std::vector<uint8_t> b;
    auto u16 = [&](uint32_t v) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) { u16(v & 0xFFFF), u16(v >> 16); };
    b.push_back('B'), b.push_back('M'), u32(size), u32(0), u32(data);
    u32(40), u32(kWidth), u32(kHeight), u16(1), u16(8), u32(0), u32(rowBytes * kHeight);
    u32(2835), u32(2835), u32(256), u32(0);
    for (int i = 0; i < 256; ++i)
        u32(uint32_t((i * 7) & 255) | uint32_t(255 - i) << 8 | uint32_t(i) << 16);
    unsigned noise = 1;
    for (int y = kHeight - 1; y >= 0; --y) {
        for (int x = 0; x < kWidth; ++x) {
            noise = noise * 1103515245u + 12345u;
            const double v = 128 + 100 * std::sin(x / 40.0) * std::cos(y / 55.0);
            b.push_back(uint8_t(int(v) + int(noise >> 29)));
        }
        b.resize(b.size() + rowBytes - kWidth);
    }
    return b;
}

// The two picture files, written once for the run.
const std::string& PictureFile(const char* name) {
    static const std::string gif = [] {
        const std::string path = BenchDir().File("large.gif");
        const std::vector<uint8_t>& bytes = LargeGif();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }();
    static const std::string bmp = [] {
        const std::string path = BenchDir().File("large.bmp");
        const std::vector<uint8_t> bytes = LargeBmp();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }();
    return std::strcmp(name, "gif") == 0 ? gif : bmp;
}

// The program's main window, made once: the viewers open over it and its idle processing
// reaches them, as in the running program.
TFrameWindow& MainWindow() {
    static TFrameWindow* frame = [] {
        TApplication& app = BenchApp();
        auto* f = new TFrameWindow(nullptr, "bench");
        f->Create();
        app.SetMainWindow(f);
        return f;
    }();
    return *frame;
}

// The viewer of files shows the file: its decoder runs in the application's idle
// processing, 1024 bytes an idle call, the window painted as the loop runs.
void ViewFile(benchmark::State& state, const std::string& path) {
    TFrameWindow& main = MainWindow();
    for (auto _ : state) {
        TPictureDownloadWindow* viewer = OpenPictureViewer(&main, path);
        while (viewer->Client().Reading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (viewer->Client().Canvas().Width() != kWidth)
            state.SkipWithError("the picture was not shown");
        benchmark::DoNotOptimize(viewer->Client().Canvas().Pixel(kWidth - 1, kHeight - 1));
        viewer->Destroy();
        delete viewer;
        DeleteClosedWindows();
    }
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * kWidth * kHeight,
                                                    benchmark::Counter::kIsRate);
}

void BM_ViewerOpensGif(benchmark::State& state) {
    ViewFile(state, PictureFile("gif"));
}
BENCHMARK(BM_ViewerOpensGif)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceGiflibSlurp(benchmark::State& state) {
    const std::string& path = PictureFile("gif");
    for (auto _ : state) {
        int error = 0;
        GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
        if (!gif || DGifSlurp(gif) != GIF_OK || gif->SWidth != kWidth)
            state.SkipWithError("giflib did not read the file");
        benchmark::DoNotOptimize(gif->SavedImages[0].RasterBits[kWidth * kHeight - 1]);
        DGifCloseFile(gif, &error);
    }
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * kWidth * kHeight,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceGiflibSlurp)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ViewerOpensBmp(benchmark::State& state) {
    ViewFile(state, PictureFile("bmp"));
}
BENCHMARK(BM_ViewerOpensBmp)->Unit(benchmark::kMillisecond)->UseRealTime();

// The BMP decoder alone on the file's bytes, read from the file as Qt's reader reads it, fed
// as the viewer feeds it: the share of the window and the idle turns in the viewer's time.
void BM_BmpDecoderAlone(benchmark::State& state) {
    const std::string& path = PictureFile("bmp");
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        std::vector<uint8_t> bytes(size_t(in.tellg()));
        in.seekg(0).read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        TCanvasSink sink;
        TBmpDecoder d(sink);
        for (size_t at = 0; at < bytes.size(); at += 1024)
            d.Write(bytes.data() + at, std::min<size_t>(1024, bytes.size() - at));
        if (!d.Complete())
            state.SkipWithError("the decoder did not finish the file");
        benchmark::DoNotOptimize(sink.canvas.Pixel(kWidth - 1, kHeight - 1));
    }
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * kWidth * kHeight,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BmpDecoderAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReferenceQtBmpReader(benchmark::State& state) {
    BenchApp();
    const QString path = QString::fromStdString(PictureFile("bmp"));
    for (auto _ : state) {
        QImage image(path, "BMP");
        if (image.width() != kWidth)
            state.SkipWithError("Qt did not read the file");
        benchmark::DoNotOptimize(image.pixel(kWidth - 1, kHeight - 1));
    }
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * kWidth * kHeight,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceQtBmpReader)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
