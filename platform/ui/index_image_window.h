// A child window that shows an image of 8-bit colour indices through a colour table
// (0xRRGGBB per index), repainting only what its owner marks, and that keeps the pointer's
// position and the mouse buttons held over it. A palette display: changing the table
// recolours everything shown.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "platform/ui/window.h"

class TIndexImageWindow : public TWindow {
public:
    static constexpr unsigned kLeftButton = 1, kMiddleButton = 2, kRightButton = 4;

    explicit TIndexImageWindow(TWindow* parent);

    // The image is the owner's and stays where it is; width x height indices, row by row.
    void SetImage(const uint8_t* pixels, int width, int height);
    // Repaints the whole image.
    void SetColourTable(const std::vector<uint32_t>& colours);
    // Repaints that part (image pixels, inclusive).
    void RepaintImage(int left, int top, int right, int bottom);
    // The image point shown at the window's top left, when the window is smaller than the
    // image (scrolling); kept inside the image.
    void SetOrigin(TPoint origin);
    TPoint Origin() const { return origin_; }
    // A block drawn inverted over the image (the text caret), or none.
    void SetBlock(bool shown, const TRect& block);

    // The pointer in image coordinates as last seen over the window, and the buttons held.
    TPoint PointerPosition() const { return pointer_; }
    unsigned Buttons() const { return buttons_; }
    // The image as the window shows it now, 0xRRGGBB per pixel (tests and traps).
    std::vector<uint32_t> ShownPixels() const;
    // What is on the screen in the window, grabbed from the host (tests).
    std::vector<uint32_t> GrabWindow() const;

    const char* GetClassName() override { return "TIndexImageWindow"; }
    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;

protected:
    // The left button pressed, moved with it held and released, in image coordinates.
    virtual void ButtonDown(TPoint) {}
    virtual void ButtonMove(TPoint) {}
    virtual void ButtonUp(TPoint) {}

private:
    LRESULT EvButton(WPARAM keys, LPARAM point);
    LRESULT EvMove(WPARAM keys, LPARAM point);
    void Track(WPARAM keys, LPARAM point);

    const uint8_t* pixels_ = nullptr;
    int width_ = 0, height_ = 0;
    std::array<uint32_t, 256> colours_{};
    bool blockShown_ = false;
    TRect block_;
    TPoint origin_;
    TPoint pointer_;
    unsigned buttons_ = 0;
    bool leftDown_ = false;
    DECLARE_RESPONSE_TABLE(TIndexImageWindow);
};
