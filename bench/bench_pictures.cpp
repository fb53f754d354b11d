// A large GIF received through the picture viewer's feed, as a transfer hands it over:
// 1024 x 768 pixels of 256 colours in blocks of 1024 bytes, each block decoded and drawn
// into the viewer's picture, the window repainted as the loop runs. Also the decoder alone
// on the same bytes, for the share the window takes.
#include <benchmark/benchmark.h>
#include <gif_lib.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sys/resources.h"
#include "platform/ui/application.h"
#include "viewers/gif_decoder.h"
#include "viewers/picture_canvas.h"
#include "viewers/picture_download_window.h"

extern const TResourceModule gZvwinResources;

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
    static TApplication& app = []() -> TApplication& {
        setenv("QT_QPA_PLATFORM", "offscreen", 0); // a window system is not needed
        SetResourceModule(&gZvwinResources);
        static int argc = 1;
        static char name[] = "bench";
        static char* argv[] = {name, nullptr};
        return *new TApplication("bench", argc, argv);
    }();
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
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["pixels/s"] = benchmark::Counter(double(state.iterations()) * kWidth * kHeight,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DownloadWindowFeed)->Unit(benchmark::kMillisecond);

void BM_GifDecoderAlone(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = LargeGif();
    struct TSink : TDecoderOutput {
        TPictureCanvas canvas;
        bool BeginImage(int16_t w, int16_t h, int16_t b) override { return canvas.Begin(w, h, b); }
        void SetPalette(const TPaletteEntry* e, int16_t n) override { canvas.SetPalette(e, n); }
        void WriteRow(int16_t x, int16_t y, int16_t n, const uint8_t* p) override {
            canvas.WriteRow(x, y, n, p);
        }
    };
    for (auto _ : state) {
        TSink sink;
        TGifDecoder d(sink);
        for (size_t at = 0; at < bytes.size(); at += 1024)
            d.Write(bytes.data() + at, std::min<size_t>(1024, bytes.size() - at));
        benchmark::DoNotOptimize(sink.canvas.Pixel(0, 0));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_GifDecoderAlone)->Unit(benchmark::kMillisecond);

} // namespace
