// The window a picture decoder draws into: it keeps the picture, shows it scrolled, zoomed
// or full screen, copies a rubber-band selection to the clipboard, prints the picture and
// hides a sliding-tile puzzle made of it (F2).
#pragma once
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/ui/printing.h"
#include "terminal/scroll_window.h"
#include "viewers/picture_canvas.h"
#include "viewers/picture_decoder.h"
#include "viewers/puzzle.h"

class TPictureWindow : public TScrollWindow, public TDecoderOutput {
public:
    static constexpr int kZoomSteps = 11;
    static constexpr int kNormalZoomStep = 4;
    static constexpr UINT kEdgeTimer = 55;

    explicit TPictureWindow(TWindow* parent);
    ~TPictureWindow() override;

    // What the decoder draws.
    bool BeginImage(int16_t width, int16_t height, int16_t background) override;
    void SetPalette(const TPaletteEntry* entries, int16_t count) override;
    void WriteRow(int16_t x, int16_t y, int16_t count, const uint8_t* pixels) override;

    virtual std::string GetFileName() { return std::string(); }
    // Zoom mode on or off; off goes back to factor 1 at the origin.
    virtual void SetZoom(bool on);
    // Here the frame's caption becomes the text.
    virtual void SetStatusText(const std::string& text);

    // A new file: no picture, no selection, zoom and puzzle off, at the origin.
    void ResetView();
    void ToggleZoom() { SetZoom(!zoomMode_); }
    void FullScreen();
    void EndFullScreen();
    // The selection (or the whole picture) onto the clipboard.
    void CopyToClipboard();
    void Print(const char* title);
    // Shuffles the puzzle and starts playing it (not in full screen).
    void StartPuzzle();
    // Where the shuffle's numbers (0 to 32767) come from; the C library's by default.
    void SetPuzzleRandom(std::function<int()> random) { random_ = std::move(random); }

    const TPictureCanvas& Canvas() const { return canvas_; }
    bool HasPicture() const { return !canvas_.Empty(); }
    bool ZoomMode() const { return zoomMode_; }
    int ZoomStep() const { return zoomStep_; }
    double ZoomFactor() const;
    bool IsFullScreen() const { return fullScreen_; }
    bool PuzzleShown() const { return puzzleShown_; }
    const TPuzzle& Puzzle() const { return puzzle_; }
    bool SelectionShown() const { return selectionShown_; }
    // Normalised, in picture pixels (right and bottom exclusive).
    TRect Selection() const { return selection_; }
    // "WxHxN" or "WxH", with " - F%" when zoomed.
    std::string CaptionText() const;
    // The largest useful client size: the picture's unless zoomed, else the screen's (and
    // a scroll bar more each way in full screen).
    TSize PreferredSize() const;
    // The picture point under a client point.
    TPoint PicturePoint(TPoint client) const;

    void SetupWindow() override;
    void CleanupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    const char* GetClassName() override { return "TPictureWindow"; }
    void GetWindowClass(TWindowClass& wc) override;

    LRESULT EvPictureLButtonDown(WPARAM keys, LPARAM point);
    LRESULT EvPictureLButtonUp(WPARAM keys, LPARAM point);
    LRESULT EvPictureRButtonDown(WPARAM keys, LPARAM point);
    LRESULT EvPictureMouseMove(WPARAM keys, LPARAM point);
    LRESULT EvPictureKeyDown(WPARAM vk, LPARAM data);
    LRESULT EvPictureSize(WPARAM type, LPARAM size);
    LRESULT EvPictureTimer(WPARAM id, LPARAM);

protected:
    void RefreshCaption() { SetStatusText(CaptionText()); }

    TPictureCanvas canvas_;

private:
    // Size of the part of the client that shows the picture (without the scroll bars).
    TSize ViewSize() const;
    TSize ScaledSize() const;
    void UpdateScrollRange();
    void ZoomAbout(TPoint picturePoint, int steps);
    void FitFrameToPicture();
    // The frame grows no larger than the preferred size and its decorations.
    void LimitFrameSize();
    void RemoveSelection();
    bool PuzzleClick(TPoint picturePoint);

    TPuzzle puzzle_;
    std::function<int()> random_ = [] { return std::rand() % 32768; };
    bool puzzleShown_ = false;
    bool zoomMode_ = false;
    int zoomStep_ = kNormalZoomStep;
    bool fullScreen_ = false;
    bool selectionShown_ = false;
    bool selecting_ = false;
    TPoint anchor_, last_;
    TRect selection_;

    DECLARE_RESPONSE_TABLE(TPictureWindow);
};

// One page: the picture as wide as the page, its aspect kept, within the page.
class TBitmapPrintout : public TPrintout {
public:
    TBitmapPrintout(const char* title, const TPictureCanvas& picture)
        : TPrintout(title), picture_(picture) {}
    void PrintPage(int page, TRect& rect, unsigned flags) override;
    // Where the picture goes on a page of that size.
    static TRect PlaceOnPage(TSize page, int width, int height);

private:
    const TPictureCanvas& picture_;
};
