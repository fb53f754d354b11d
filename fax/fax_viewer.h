// The fax viewer: a frame over one received fax with a page view (zoom, page stepping, a
// selection and copy to the clipboard) and a thumbnail view of all pages; and the printout
// of a received fax, each page stretched to the printable area. Lines are decoded when
// they are shown.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/help_frame.h"
#include "fax/fax_page_data.h"
#include "fax/t4_coder.h"
#include "platform/ui/printing.h"
#include "terminal/scroll_window.h"

class TControlBar;
class TTextGadget;

namespace fax {

inline constexpr uint16_t kFaxViewerMenu = 105;
inline constexpr uint16_t kFaxViewerAccelerators = 103;
enum : uint16_t {
    kCmFaxPrint = 24337,
    kCmFaxPrintSetup = 24338,
    kCmFaxExit = 24310,
    kCmFaxCopy = 24323,
    kCmFaxZoom25 = 1025,
    kCmFaxZoom50 = 1050,
    kCmFaxZoom100 = 1100,
    kCmFaxNextPage = 300,
    kCmFaxPreviousPage = 400,
    kCmFaxViewPages = 1001,
    kCmFaxHelpContents = 101,
    kCmFaxHelpOnHelp = 123,
};

// A 1-bit picture: rows of stride bytes, most significant bit leftmost, 1 = white.
struct TMonoPicture {
    int width = 0, height = 0, stride = 0;
    std::vector<uint8_t> bits;
};

class TFaxPrintout : public TPrintout {
public:
    TFaxPrintout(const char* title, TFaxData& fax) : TPrintout(title), fax_(fax) {}
    void GetDialogInfo(int& minPage, int& maxPage, int& selFrom, int& selTo) override;
    bool HasPage(int page) override { return page >= 1 && page <= fax_.PageCount(); }
    void PrintPage(int page, TRect& rect, unsigned flags) override;

private:
    TFaxData& fax_;
};

// Prints every page of a received fax through the program's printer; a fax the file does
// not hold whole, or one without pages, is refused with a message. False when nothing
// printed.
bool PrintReceivedFax(TWindow* parent, TFaxData& fax, const char* title);

class TFaxPageViewer : public TScrollWindow {
public:
    TFaxPageViewer(TWindow* parent, TFaxData& fax);
    void SetPage(int page);
    void SetZoom(int divisor); // 1, 2 or 4
    int Page() const { return page_; }
    int Zoom() const { return zoom_; }
    const TPageData& PageData() const { return data_; }
    // Rows and columns of the page at the current zoom.
    int ContentHeight() const;
    int ContentWidth() const { return kT4LinePixels / zoom_; }
    // The selection in view pixels, scroll offset included; empty for none.
    void SetSelection(const TRect& r);
    const TRect& Selection() const { return selection_; }
    // What Copy puts on the clipboard: the selection (or the whole page) in page pixels,
    // every normal-resolution line twice, clipped to the page.
    TMonoPicture CopyPicture() const;
    bool CopyToClipboard();
    // The text of the frame's page gadget ("Page %d of %d").
    std::string PageStatus() const;
    // Called with the status text after each page change.
    void SetStatusSink(std::function<void(const std::string&)> sink) { status_ = std::move(sink); }

    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    void GetWindowClass(TWindowClass& wc) override;
    const char* GetClassName() override { return "TFaxPageViewer"; }
    LRESULT EvViewSize(WPARAM type, LPARAM size);
    LRESULT EvViewLButtonDown(WPARAM keys, LPARAM point);
    LRESULT EvViewMouseMove(WPARAM keys, LPARAM point);
    LRESULT EvViewLButtonUp(WPARAM keys, LPARAM point);

private:
    void UpdateRange(bool toTopLeft);
    int LineOfRow(int contentRow) const;

    TFaxData& fax_;
    TPageData data_;
    int page_ = 0;
    int zoom_ = 1;
    bool selecting_ = false;
    TPoint anchor_;
    TRect dragging_; // client pixels while the button is down
    TRect selection_;
    std::function<void(const std::string&)> status_;
    DECLARE_RESPONSE_TABLE(TFaxPageViewer);
};

class TFaxThumbnailViewer : public TScrollWindow {
public:
    static constexpr int kCellWidth = 200, kCellHeight = 300;
    static constexpr int kThumbWidth = 172, kThumbHeight = 256;
    TFaxThumbnailViewer(TWindow* parent, TFaxData& fax);
    int Columns() const { return columns_; }
    int Rows() const { return rows_; }
    // The page of a point of the client area, -1 for none.
    int PageAt(TPoint client) const;
    // A page's thumbnail (172 x 256, 0xRRGGBB), made on first use.
    const std::vector<uint32_t>& Thumbnail(int page);
    // Called with the page of a double-click.
    void SetPageSink(std::function<void(int)> sink) { showPage_ = std::move(sink); }

    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    void GetWindowClass(TWindowClass& wc) override;
    const char* GetClassName() override { return "TFaxThumbnailViewer"; }
    LRESULT EvThumbSize(WPARAM type, LPARAM size);
    LRESULT EvThumbDoubleClick(WPARAM keys, LPARAM point);

private:
    void Layout();

    TFaxData& fax_;
    std::vector<std::vector<uint32_t>> thumbs_;
    int columns_ = 1, visibleRows_ = 1, rows_ = 0;
    std::function<void(int)> showPage_;
    DECLARE_RESPONSE_TABLE(TFaxThumbnailViewer);
};

class TFaxViewer : public TDecoratedHelpFrame {
public:
    TFaxViewer(TWindow* parent, const std::string& path);
    ~TFaxViewer() override;
    // Fails, with a message, for a fax that cannot be shown.
    bool Create() override;
    void ShowPage(int page);
    TFaxPageViewer& PageView() const { return *pageView_; }
    TFaxThumbnailViewer& Thumbnails() const { return *thumbs_; }
    bool ShowingThumbnails() const { return showingThumbs_; }
    const std::string& StatusText() const;
    const char* GetClassName() override { return "TFaxViewer"; }

    void EvDestroy();
    void CmPrint();
    void CmPrintSetup();
    void CmExit();
    void CmCopy();
    void CmZoom25() { pageView_->SetZoom(4); }
    void CmZoom50() { pageView_->SetZoom(2); }
    void CmZoom100() { pageView_->SetZoom(1); }
    void CmNextPage();
    void CmPreviousPage();
    void CmViewPages();
    void CmHelpContents();
    void CmHelpOnHelp();
    void CePageView(TCommandEnabler& ce);
    void CeZoom25(TCommandEnabler& ce);
    void CeZoom50(TCommandEnabler& ce);
    void CeZoom100(TCommandEnabler& ce);
    void CeNextPage(TCommandEnabler& ce);
    void CePreviousPage(TCommandEnabler& ce);
    void CeViewPages(TCommandEnabler& ce);

private:
    void CeZoom(TCommandEnabler& ce, int divisor);
    void SwitchClient(bool thumbnails);

    std::unique_ptr<TFaxData> fax_;
    TFaxPageViewer* pageView_;
    TFaxThumbnailViewer* thumbs_;
    bool showingThumbs_ = false;
    TTextGadget* status_ = nullptr;
    DECLARE_RESPONSE_TABLE(TFaxViewer);
};

} // namespace fax
