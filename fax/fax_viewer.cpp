/*
 * Shows a fax page by page or as thumbnails in one frame window, and prints it. The frame owns the
 * fax data; its two views and the printout refer to that one object and decode lines from it when
 * they need them. Commands go from the frame to the page view, which sends its page text back
 * through a sink, and a double click on a thumbnail comes back through another. Zoom is a divisor,
 * and a finished selection is kept in content pixels at the current zoom, so it is dropped when
 * the zoom or page changes.
 */
#include "fax/fax_viewer.h"

#include <algorithm>
#include <cstring>

#include "app/bor_printer.h"
#include "app/dialog_base.h"
#include "app/res_strings.h"
#include "app/window_position.h"
#include "fax/t4_coder.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/gadgets.h"
#include "platform/ui/window_scroll_bar.h"

namespace fax {

namespace {

constexpr uint16_t kStrFaxViewer = 518;
constexpr uint16_t kStrFaxPrintTitle = 519;
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrNoPageData = 817;
constexpr uint16_t kStrPageOfPages = 901;
constexpr uint16_t kStrPage = 903;
constexpr uint16_t kHelpFaxViewer = 4003;
constexpr int kStatusGadget = 1;
constexpr const char* kPositionKey = "FaxViewer";
constexpr TColorRef kLightGrey = RGB(192, 192, 192);
constexpr TColorRef kGrey = RGB(128, 128, 128);
constexpr uint32_t kWhitePixel = 0xFFFFFF;

struct TBarButton {
    uint16_t bitmap; // 0: a separator; 1: the page status
    uint16_t command;
};
// The bar from left to right. Entries with bitmap 0 or 1 become gadgets without a command.
constexpr TBarButton kButtons[] = {
    {113, kCmFaxPrint},
    {108, kCmFaxCopy},
    {0, 0},
    {1, 0},
    {0, 0},
    {147, kCmFaxZoom25},
    {148, kCmFaxZoom50},
    {149, kCmFaxZoom100},
    {0, 0},
    {150, kCmFaxPreviousPage},
    {151, kCmFaxNextPage},
    {0, 0},
    {152, kCmFaxViewPages},
};

// A set bit is white, and the most significant bit is leftmost: x = 10 reads byte 1 and shifts it
// right by 5.
bool White(const uint8_t* row, int x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// The resource string is itself the format, so it may take at most two int values; a string that
// uses one ignores b. Text beyond 299 characters is cut.
std::string Format(uint16_t id, int a, int b = 0) {
    char text[300];
    std::snprintf(text, sizeof text, LoadResString(id), a, b);
    return text;
}

// A fax that cannot be shown or printed: why, under "Error"; false then.
bool CheckShowable(TWindow* parent, TFaxData& fax) {
    std::string why;
    if (!fax.IsOpen())
        why = fax.Error();
    else if (fax.PageCount() == 0)
        why = LoadResString(kStrNoPageData);
    if (why.empty())
        return true;
    const std::string caption = LoadResString(kStrError);
    ShowMessageBox(parent, why.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

} // namespace

// --- Printing --------------------------------------------------------------------------

void TFaxPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) {
    // Page numbers here count from 1, and the whole fax is preselected: three pages give 1 to 3
    // for both the range and the selection.
    minPage = selFrom = 1;
    maxPage = selTo = fax_.PageCount();
}

void TFaxPrintout::PrintPage(int page, TRect& rect, unsigned) {
    if (!DC)
        return;
    // The printer counts pages from 1, the fax data from 0.
    const TPageData data(fax_, page - 1);
    const int lines = data.LineCount();
    // An empty rectangle falls back to the page size, and the floor of 1 keeps the target from
    // being empty.
    const int w = std::max(1, rect.Width() > 0 ? rect.Width() : PageSize.cx);
    const int h = std::max(1, rect.Height() > 0 ? rect.Height() : PageSize.cy);
    if (lines <= 0)
        return;
    // Every device row shows line y x lines / H: the page fills the printable area
    // whatever its resolution.
    std::vector<uint32_t> pixels(size_t(kT4LinePixels) * size_t(lines));
    uint8_t row[kT4RowBytes];
    // Expands the whole page to 32-bit pixels before the single stretched draw: 1000 lines of 1728
    // pixels take 6,912,000 bytes.
    for (int y = 0; y < lines; ++y) {
        data.GetLine(y, row);
        uint32_t* out = pixels.data() + size_t(y) * kT4LinePixels;
        for (int x = 0; x < kT4LinePixels; ++x)
            out[x] = White(row, x) ? kWhitePixel : 0;
    }
    DC->DrawPixels({rect.left, rect.top, rect.left + w, rect.top + h}, pixels.data(), kT4LinePixels,
                   lines, {0, 0, kT4LinePixels, lines});
}

bool PrintReceivedFax(TWindow* parent, TFaxData& fax, const char* title) {
    // The fax is tested first, so an unreadable one is reported even without a printer; a missing
    // printer gives false with no message.
    if (!CheckShowable(parent, fax) || !Printer())
        return false;
    TFaxPrintout printout(title ? title : LoadResString(kStrFaxPrintTitle), fax);
    return Printer()->Print(parent, printout, true);
}

// --- The page view ---------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TFaxPageViewer, TScrollWindow)
    EV_MESSAGE(WM_SIZE, EvViewSize),
    EV_MESSAGE(WM_LBUTTONDOWN, EvViewLButtonDown),
    EV_MESSAGE(WM_MOUSEMOVE, EvViewMouseMove),
    EV_MESSAGE(WM_LBUTTONUP, EvViewLButtonUp),
END_RESPONSE_TABLE;
// clang-format on

TFaxPageViewer::TFaxPageViewer(TWindow* parent, TFaxData& fax) : TScrollWindow(parent), fax_(fax) {
    Attr.Style |= WS_TABSTOP;
    AttachScrollBars(new TWindowScrollBar(this, false), new TWindowScrollBar(this, true));
    SetLineStep({16, 16});
    // Page 0 is loaded before the window exists, because SetupWindow works out the scroll range
    // from its line count.
    data_ = TPageData(fax_, 0);
}

void TFaxPageViewer::GetWindowClass(TWindowClass& wc) {
    TScrollWindow::GetWindowClass(wc);
    wc.hasBackground = false; // every pixel is painted
}

void TFaxPageViewer::SetupWindow() {
    TScrollWindow::SetupWindow();
    UpdateRange(true);
}

// Lines of normal resolution count double to keep the page's proportions. At zoom 4, 1000 normal
// lines give 1000 x 2 / 4 = 500 rows, and 1000 fine lines give 250. LineOfRow is the reverse and
// must change together with this.
int TFaxPageViewer::ContentHeight() const {
    return data_.LineCount() * (fax_.IsFine() ? 1 : 2) / zoom_;
}

std::string TFaxPageViewer::PageStatus() const {
    return Format(kStrPageOfPages, page_ + 1, fax_.PageCount());
}

// Out-of-range pages are clamped, to 0 for a fax without pages. The new data must be in place
// before UpdateRange, which measures it. The frame's constructor calls this before any window
// exists, hence the test before repainting.
void TFaxPageViewer::SetPage(int page) {
    selection_ = {};
    page_ = std::clamp(page, 0, std::max(0, fax_.PageCount() - 1));
    data_ = TPageData(fax_, page_);
    if (status_)
        status_(PageStatus());
    UpdateRange(true);
    if (IsCreated())
        Invalidate(false);
}

// Divisors other than 1, 2 and 4 are ignored. The selection goes because its coordinates were
// pixels of the old zoom, and the view returns to the top left.
void TFaxPageViewer::SetZoom(int divisor) {
    if (divisor != 1 && divisor != 2 && divisor != 4)
        return;
    zoom_ = divisor;
    selection_ = {};
    UpdateRange(true);
    if (IsCreated())
        Invalidate(false);
}

void TFaxPageViewer::UpdateRange(bool toTopLeft) {
    const TSize view = PlaceScrollBars({ContentWidth(), ContentHeight()});
    // The furthest position is the content less the view, never below 0: content 864 wide in a
    // view of 600 scrolls to 264 at most.
    const TPoint max{std::max(0, ContentWidth() - view.cx), std::max(0, ContentHeight() - view.cy)};
    if (toTopLeft)
        SetRangeAndPosition({0, 0}, max, {0, 0});
    else
        SetRange({0, 0}, max);
}

int TFaxPageViewer::LineOfRow(int contentRow) const {
    return fax_.IsFine() ? contentRow * zoom_ : contentRow * zoom_ / 2;
}

// Repaints the whole client area, whatever part was asked for. Since the window class has no
// background, page and grey margins together must cover every pixel.
void TFaxPageViewer::Paint(TDC& dc, bool, TRect&) {
    const TRect client = GetClientRect();
    const int pageWidth = ContentWidth();
    const int left = -position_.x;
    if (left + pageWidth < client.right)
        dc.FillRect({left + pageWidth, 0, client.right, client.bottom}, kLightGrey);
    // Content rows in view: a page 500 rows high, scrolled to 400 in a client area of 300, leaves
    // 100, and the other 200 are filled with grey below.
    const int rows = std::clamp(ContentHeight() - position_.y, 0, client.Height());
    if (rows > 0) {
        std::vector<uint32_t> pixels(size_t(pageWidth) * size_t(rows));
        uint8_t row[kT4RowBytes];
        // Remembers the line held in row, so that neighbouring rows showing the same line decode
        // it once; -1 matches no line.
        int decoded = -1;
        for (int y = 0; y < rows; ++y) {
            const int line = LineOfRow(position_.y + y);
            if (line != decoded) {
                data_.GetLine(line, row);
                decoded = line;
            }
            uint32_t* out = pixels.data() + size_t(y) * size_t(pageWidth);
            for (int x = 0; x < pageWidth; ++x)
                out[x] = White(row, x * zoom_) ? kWhitePixel : 0;
        }
        dc.DrawPixels({left, 0, left + pageWidth, rows}, pixels.data(), pageWidth, rows,
                      {0, 0, pageWidth, rows});
    }
    if (rows < client.Height())
        dc.FillRect({0, rows, client.right, client.bottom}, kLightGrey);
    // A drag in progress is in client coordinates, a finished selection in content coordinates, so
    // only the latter is shifted by the scroll position. The frame inverts what lies under it and
    // therefore comes last, over fresh pixels.
    const TRect& shown = selecting_ ? dragging_ : selection_;
    if (!shown.IsEmpty()) {
        const TPoint off = selecting_ ? TPoint{0, 0} : position_;
        dc.InvertFrame(
            {shown.left - off.x, shown.top - off.y, shown.right - off.x, shown.bottom - off.y});
    }
}

LRESULT TFaxPageViewer::EvViewSize(WPARAM type, LPARAM size) {
    TScrollWindow::EvSize(type, size);
    // Passing false keeps the reader's place in the page when the window is resized; size type 1
    // leaves the range alone.
    if (type != 1)
        UpdateRange(false);
    Invalidate(false);
    return 0;
}

// Starts a drag at a point held in client coordinates. The old selection goes at once, and the
// emptied rectangle means a click without movement selects nothing.
LRESULT TFaxPageViewer::EvViewLButtonDown(WPARAM keys, LPARAM point) {
    SetFocus();
    selection_ = {};
    selecting_ = true;
    anchor_ = PointOf(point);
    anchor_ = {std::max(0, anchor_.x), std::max(0, anchor_.y)};
    dragging_ = {};
    Invalidate(false);
    return TScrollWindow::EvLButtonDown(keys, point);
}

LRESULT TFaxPageViewer::EvViewMouseMove(WPARAM keys, LPARAM point) {
    if (selecting_) {
        const TPoint p = PointOf(point);
        const TPoint q{std::max(0, p.x), std::max(0, p.y)};
        // Orders the corners so that a drag may go in any direction: from (100, 80) to (40, 120)
        // gives left 40, top 80, right 100, bottom 120.
        dragging_ = {std::min(anchor_.x, q.x), std::min(anchor_.y, q.y), std::max(anchor_.x, q.x),
                     std::max(anchor_.y, q.y)};
        Invalidate(false);
    }
    return TScrollWindow::EvMouseMove(keys, point);
}

LRESULT TFaxPageViewer::EvViewLButtonUp(WPARAM keys, LPARAM point) {
    if (selecting_) {
        // Takes in the release point as a last move. This must come before selecting_ is cleared,
        // as the move handler ignores the point otherwise. The result is then shifted by the
        // scroll position into content coordinates.
        EvViewMouseMove(keys, point);
        selecting_ = false;
        if (!dragging_.IsEmpty())
            SetSelection({dragging_.left + position_.x, dragging_.top + position_.y,
                          dragging_.right + position_.x, dragging_.bottom + position_.y});
        Invalidate(false);
    }
    return TScrollWindow::EvLButtonUp(keys, point);
}

// Takes content pixels at the current zoom and stores them unclipped; CopyPicture cuts them to the
// page.
void TFaxPageViewer::SetSelection(const TRect& r) {
    selection_ = r;
    if (IsCreated())
        Invalidate(false);
}

// Copies the selection, or the whole page without one, at full size whatever the zoom: columns 10
// to 60 selected at zoom 4 become page pixels 40 to 240. Lines of normal resolution are written
// twice. A selection wholly off the page gives a picture with no bits, which CopyToClipboard turns
// into false.
TMonoPicture TFaxPageViewer::CopyPicture() const {
    const int f = fax_.IsFine() ? 1 : 2;
    const TRect page{0, 0, kT4LinePixels, data_.LineCount() * f};
    TRect area = page;
    if (!selection_.IsEmpty())
        area = {selection_.left * zoom_, selection_.top * zoom_, selection_.right * zoom_,
                selection_.bottom * zoom_};
    // Only what lies on the page.
    area = {std::max(area.left, page.left), std::max(area.top, page.top),
            std::min(area.right, page.right), std::min(area.bottom, page.bottom)};
    TMonoPicture pic;
    if (area.right <= area.left || area.bottom <= area.top)
        return pic;
    pic.width = area.Width();
    pic.height = area.Height();
    // Rows are padded to whole bytes only: a width of 10 takes 2 bytes.
    pic.stride = (pic.width + 7) / 8;
    pic.bits.assign(size_t(pic.stride) * size_t(pic.height), 0);
    uint8_t row[kT4RowBytes];
    int decoded = -1;
    for (int r = 0; r < pic.height; ++r) {
        const int line = (area.top + r) / f;
        if (line != decoded) {
            data_.GetLine(line, row);
            decoded = line;
        }
        uint8_t* out = pic.bits.data() + size_t(r) * size_t(pic.stride);
        // Bits are moved one by one because the area may start in the middle of a byte. A set bit
        // stays white, as in the decoded row.
        for (int x = 0; x < pic.width; ++x)
            if (White(row, area.left + x))
                out[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    return pic;
}

bool TFaxPageViewer::CopyToClipboard() {
    const TMonoPicture pic = CopyPicture();
    return !pic.bits.empty() &&
           SetClipboardMonoBitmap(pic.bits.data(), pic.width, pic.height, pic.stride);
}

// --- The thumbnails --------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TFaxThumbnailViewer, TScrollWindow)
    EV_MESSAGE(WM_SIZE, EvThumbSize),
    EV_MESSAGE(WM_LBUTTONDBLCLK, EvThumbDoubleClick),
END_RESPONSE_TABLE;
// clang-format on

TFaxThumbnailViewer::TFaxThumbnailViewer(TWindow* parent, TFaxData& fax)
    : TScrollWindow(parent), fax_(fax), thumbs_(size_t(fax.PageCount())) {
    AttachScrollBars(new TWindowScrollBar(this, false), new TWindowScrollBar(this, true));
    // Vertical scrolling counts rows of cells while horizontal scrolling counts pixels, so
    // position_.y is a row number throughout this class.
    SetUnits({1, kCellHeight});
    EnableTracking(false);
}

void TFaxThumbnailViewer::GetWindowClass(TWindowClass& wc) {
    TScrollWindow::GetWindowClass(wc);
    wc.hasBackground = false;
}

void TFaxThumbnailViewer::SetupWindow() {
    TScrollWindow::SetupWindow();
    Layout();
}

// The columns are worked out twice, since placing the scroll bars can narrow the view and so
// change how many fit. Rows round up: 7 pages in 3 columns need 3. The minimum of one column also
// keeps the division valid before the window exists. Sideways scrolling is possible only when the
// view is narrower than one cell.
void TFaxThumbnailViewer::Layout() {
    const TRect client = IsCreated() ? GetClientRect() : TRect();
    columns_ = std::max(1, client.Width() / kCellWidth);
    rows_ = (fax_.PageCount() + columns_ - 1) / columns_;
    const TSize view = PlaceScrollBars({kCellWidth * columns_, kCellHeight * rows_});
    columns_ = std::max(1, view.cx / kCellWidth);
    visibleRows_ = std::max(1, view.cy / kCellHeight);
    rows_ = (fax_.PageCount() + columns_ - 1) / columns_;
    SetRange({0, 0}, {std::max(0, kCellWidth - view.cx), std::max(0, rows_ - visibleRows_)});
}

LRESULT TFaxThumbnailViewer::EvThumbSize(WPARAM type, LPARAM size) {
    TScrollWindow::EvSize(type, size);
    if (type != 1)
        Layout();
    Invalidate(true);
    return 0;
}

int TFaxThumbnailViewer::PageAt(TPoint p) const {
    if (p.x < 0 || p.y < 0)
        return -1;
    const int column = p.x / kCellWidth, row = p.y / kCellHeight;
    const int page = (position_.y + row) * columns_ + column;
    // With 3 columns, scrolled down 2 rows, a point in row 1, column 2 is page (2 + 1) x 3 + 2 =
    // 11. The column test stops a point right of the last column from counting as a page of the
    // next row.
    return column < columns_ && page < fax_.PageCount() ? page : -1;
}

LRESULT TFaxThumbnailViewer::EvThumbDoubleClick(WPARAM, LPARAM point) {
    const int page = PageAt(PointOf(point));
    if (page >= 0 && showPage_)
        showPage_(page);
    return 0;
}

// Builds a page's thumbnail on first use and keeps it; an empty vector marks one not built yet.
// The reference points into thumbs_, so it holds only while that vector is not resized.
const std::vector<uint32_t>& TFaxThumbnailViewer::Thumbnail(int page) {
    std::vector<uint32_t>& t = thumbs_[size_t(page)];
    if (!t.empty())
        return t;
    t.assign(size_t(kThumbWidth) * kThumbHeight, kWhitePixel);
    const TPageData data(fax_, page);
    uint8_t row[kT4RowBytes];
    for (int y = 0; y < kThumbHeight; ++y) {
        data.GetLine(int(int64_t(y) * data.LineCount() / kThumbHeight), row);
        for (int x = 0; x < kThumbWidth; ++x)
            t[size_t(y) * kThumbWidth + size_t(x)] =
                White(row, x * kT4LinePixels / kThumbWidth) ? kWhitePixel : 0;
    }
    return t;
}

void TFaxThumbnailViewer::Paint(TDC& dc, bool, TRect&) {
    const TRect client = GetClientRect();
    dc.FillRect(client, kLightGrey);
    dc.SetBkMode(TRANSPARENT);
    // Goes one row past the full ones, so that a row cut off at the bottom edge is drawn too.
    for (int i = 0; i <= visibleRows_; ++i) {
        for (int j = 0; j < columns_; ++j) {
            const int page = (position_.y + i) * columns_ + j;
            if (page >= fax_.PageCount())
                break;
            const int x = kCellWidth * j + 14 - position_.x, y = kCellHeight * i + 22;
            dc.DrawPixels({x, y, x + kThumbWidth, y + kThumbHeight}, Thumbnail(page).data(),
                          kThumbWidth, kThumbHeight, {0, 0, kThumbWidth, kThumbHeight});
            // The shadow is two strips, 10 pixels wide and offset by 10; the right one includes
            // the corner, so they do not overlap.
            dc.FillRect({x + kThumbWidth, y + 10, x + kThumbWidth + 10, y + kThumbHeight + 10},
                        kGrey);
            dc.FillRect({x + 10, y + kThumbHeight, x + kThumbWidth, y + kThumbHeight + 10}, kGrey);
            const std::string label = Format(kStrPage, page + 1);
            const TSize extent = dc.GetTextExtent(label);
            // Centres the label across the cell and within the 22 pixels above the picture: text
            // 16 high starts 3 pixels down.
            dc.TextOut(kCellWidth * j - position_.x + (kCellWidth - extent.cx) / 2,
                       kCellHeight * i + (22 - extent.cy) / 2, label);
        }
    }
}

// --- The frame -------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TFaxViewer, TDecoratedHelpFrame)
    EV_WM_DESTROY,
    EV_COMMAND(kCmFaxPrint, CmPrint),
    EV_COMMAND(kCmFaxPrintSetup, CmPrintSetup),
    EV_COMMAND(kCmFaxExit, CmExit),
    EV_COMMAND(kCmFaxCopy, CmCopy),
    EV_COMMAND_ENABLE(kCmFaxCopy, CePageView),
    EV_COMMAND(kCmFaxZoom25, CmZoom25),
    EV_COMMAND_ENABLE(kCmFaxZoom25, CeZoom25),
    EV_COMMAND(kCmFaxZoom50, CmZoom50),
    EV_COMMAND_ENABLE(kCmFaxZoom50, CeZoom50),
    EV_COMMAND(kCmFaxZoom100, CmZoom100),
    EV_COMMAND_ENABLE(kCmFaxZoom100, CeZoom100),
    EV_COMMAND(kCmFaxNextPage, CmNextPage),
    EV_COMMAND_ENABLE(kCmFaxNextPage, CeNextPage),
    EV_COMMAND(kCmFaxPreviousPage, CmPreviousPage),
    EV_COMMAND_ENABLE(kCmFaxPreviousPage, CePreviousPage),
    EV_COMMAND(kCmFaxViewPages, CmViewPages),
    EV_COMMAND_ENABLE(kCmFaxViewPages, CeViewPages),
    EV_COMMAND(kCmFaxHelpContents, CmHelpContents),
    EV_COMMAND(kCmFaxHelpOnHelp, CmHelpOnHelp),
END_RESPONSE_TABLE;
// clang-format on

TFaxViewer::TFaxViewer(TWindow* parent, const std::string& path)
    : TDecoratedHelpFrame(parent, LoadResString(kStrFaxViewer), nullptr, kHelpFaxViewer),
      fax_(std::make_unique<TFaxData>(path)) {
    pageView_ = new TFaxPageViewer(nullptr, *fax_);
    thumbs_ = new TFaxThumbnailViewer(nullptr, *fax_);
    SetClientWindow(pageView_);
    // The thumbnails start as a hidden child of the frame, with the page view as its client, which
    // matches showingThumbs_ being false until SwitchClient changes it.
    thumbs_->Attr.Style &= ~WS_VISIBLE;
    thumbs_->SetParent(this);
    thumbs_->Attr.Style |= WS_CHILD;
    thumbs_->SetPageSink([this](int page) { ShowPage(page); });
    ReadWindowPosition(*this, kPositionKey, 0, 0, 0, 0);
    AssignMenu(kFaxViewerMenu);
    AssignAccelerators(kFaxViewerAccelerators);
    auto* bar = new TControlBar(this);
    for (const TBarButton& b : kButtons) {
        if (b.bitmap == 0)
            bar->Insert(new TSeparatorGadget(6));
        else if (b.bitmap == 1)
            bar->Insert(status_ = new TTextGadget(kStatusGadget, 10));
        else
            bar->Insert(new TButtonGadget(b.bitmap, b.command));
    }
    Insert(*bar, Top);
    pageView_->SetStatusSink([this](const std::string& text) {
        if (status_)
            status_->SetText(text);
    });
    // Page 0 is already loaded; setting it again, now that the sink is connected, fills in the
    // page status.
    pageView_->SetPage(0);
}

// Both views are the frame's children, deleted with it.
TFaxViewer::~TFaxViewer() = default;

bool TFaxViewer::Create() {
    // A fax that cannot be shown is reported over the parent, and no window is made for it.
    if (!CheckShowable(Parent(), *fax_))
        return false;
    return TDecoratedHelpFrame::Create();
}

const std::string& TFaxViewer::StatusText() const {
    // Gives the returned reference something lasting to refer to while there is no status gadget.
    static const std::string none;
    return status_ ? status_->GetText() : none;
}

void TFaxViewer::EvDestroy() {
    // The position is saved before the base class handles the destruction, while the window can
    // still be asked for it.
    WriteWindowPosition(*this, kPositionKey);
    TDecoratedHelpFrame::EvDestroy();
}

// Exchanges the frame's client and hides the other view without destroying it, so the page, the
// zoom and the finished thumbnails survive the change. Asking for the view already shown does
// nothing.
void TFaxViewer::SwitchClient(bool thumbnails) {
    if (thumbnails == showingThumbs_)
        return;
    TWindow* from = thumbnails ? static_cast<TWindow*>(pageView_) : thumbs_;
    TWindow* to = thumbnails ? static_cast<TWindow*>(thumbs_) : pageView_;
    if (from->IsCreated())
        from->Show(SW_HIDE);
    from->Attr.Style &= ~WS_VISIBLE;
    SetClientWindow(to);
    if (to->IsCreated())
        to->Show(SW_SHOW);
    showingThumbs_ = thumbnails;
}

void TFaxViewer::ShowPage(int page) {
    // The page is set while its view is still hidden, so the previous page does not appear first.
    pageView_->SetPage(page);
    SwitchClient(false);
}

void TFaxViewer::CmPrint() {
    PrintReceivedFax(this, *fax_, LoadResString(kStrFaxPrintTitle));
}

void TFaxViewer::CmPrintSetup() {
    if (Printer())
        Printer()->Setup(this);
}

void TFaxViewer::CmExit() {
    CloseWindow();
}

void TFaxViewer::CmCopy() {
    if (!showingThumbs_)
        pageView_->CopyToClipboard();
}

void TFaxViewer::CmNextPage() {
    // The test matters although SetPage clamps: on the last page that call would still drop the
    // selection and scroll back to the top.
    if (pageView_->Page() + 1 < fax_->PageCount())
        pageView_->SetPage(pageView_->Page() + 1);
}

void TFaxViewer::CmPreviousPage() {
    if (pageView_->Page() > 0)
        pageView_->SetPage(pageView_->Page() - 1);
}

void TFaxViewer::CmViewPages() {
    SwitchClient(!showingThumbs_);
}

void TFaxViewer::CmHelpContents() {
    ShowHelp(HELP_CONTENTS, 0);
}

void TFaxViewer::CmHelpOnHelp() {
    ShowHelp(HELP_HELPONHELP, 0);
}

void TFaxViewer::CePageView(TCommandEnabler& ce) {
    ce.Enable(!showingThumbs_);
}

// Thumbnails have no zoom, so the commands are disabled there, but the check mark stays on the
// page view's divisor. The percentages map to divisors as 100 / 25 = 4, 100 / 50 = 2 and 100 / 100
// = 1.
void TFaxViewer::CeZoom(TCommandEnabler& ce, int divisor) {
    ce.Enable(!showingThumbs_);
    ce.SetCheck(pageView_->Zoom() == divisor ? TCommandEnabler::Checked
                                             : TCommandEnabler::Unchecked);
}

void TFaxViewer::CeZoom25(TCommandEnabler& ce) {
    CeZoom(ce, 4);
}

void TFaxViewer::CeZoom50(TCommandEnabler& ce) {
    CeZoom(ce, 2);
}

void TFaxViewer::CeZoom100(TCommandEnabler& ce) {
    CeZoom(ce, 1);
}

void TFaxViewer::CeNextPage(TCommandEnabler& ce) {
    // The same limit as in CmNextPage; pages count from 0, so with three pages this is disabled at
    // page 2.
    ce.Enable(!showingThumbs_ && pageView_->Page() + 1 < fax_->PageCount());
}

void TFaxViewer::CePreviousPage(TCommandEnabler& ce) {
    ce.Enable(!showingThumbs_ && pageView_->Page() > 0);
}

void TFaxViewer::CeViewPages(TCommandEnabler& ce) {
    // Only the check mark changes: the command stays available with the thumbnails showing, as it
    // also leads back to the page.
    ce.SetCheck(showingThumbs_ ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

} // namespace fax
