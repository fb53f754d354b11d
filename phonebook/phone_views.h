// The three views of the phonebook window: the list of columns with or without the
// entries' icons, and the grid of large icons. Each is an owner-drawn list of many
// selections whose item index is the entry's display position; items are drawn straight
// from the phonebook, which keeps the entries.
#pragma once
#include <vector>

#include "phonebook/phone_book.h"
#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/window.h"
#include "platform/ui/window_scroll_bar.h"

class TPhoneWindow;
class TPhoneView;

// Column geometry of the list views: x of the right edge of column last.
int ColumnX(int last, int firstScrolled, int charWidth, int iconWidth);
// The highest first scrolled column that still shows column 12 whole in a list of that
// width (0 when every column fits).
int ColumnScrollRange(int width, int charWidth, int iconWidth);

// The item list of a view: an owner-drawn list that hands drawing and arrows to its view.
class TPhoneItemList : public TListBox {
public:
    TPhoneItemList(TPhoneView* view, uint32_t style);
    void DrawItem(DRAWITEMSTRUCT& item) override;
    void EvKeyDown(UINT key, UINT repeat, UINT flags);
    const char* GetClassName() override { return "TPhoneItemList"; }

private:
    TPhoneView* view_;
    DECLARE_RESPONSE_TABLE(TPhoneItemList);
};

class TPhoneView : public TWindow {
public:
    TPhoneView(TPhoneWindow* window, TPhoneBook& book);
    TListBox& List() { return *list_; }
    TPhoneBook& Book() { return book_; }
    // Selection and caret by display position.
    std::vector<int> Selection();
    void Select(int position, bool on);
    void SelectAll(bool on);
    // Selects those positions and no others.
    void SelectOnly(const std::vector<int>& positions);
    int Caret();
    void SetCaret(int position);

    virtual void DrawEntry(DRAWITEMSTRUCT& item) = 0;
    // Left (-1) and right (+1) arrows; the icon view ignores them.
    virtual void ScrollColumns(int) {}
    void EvSize(UINT sizeType, TSize size);
    void ItemDoubleClicked();
    const char* GetClassName() override { return "TPhoneView"; }

protected:
    virtual void Layout(TSize size) = 0;
    TPhoneItemList* list_ = nullptr;
    TPhoneBook& book_;
    TPhoneWindow* window_;
    DECLARE_RESPONSE_TABLE(TPhoneView);
};

// The titles above the columns of a list view.
class TPhoneListHeader : public TWindow {
public:
    TPhoneListHeader(TWindow* parent, int iconWidth);
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    void SetScroll(int firstScrolled);
    int FirstScrolled() const { return first_; }
    const char* GetClassName() override { return "TPhoneListHeader"; }

private:
    int first_ = 0;
    int iconWidth_;
};

class TPhoneListView : public TPhoneView {
public:
    TPhoneListView(TPhoneWindow* window, TPhoneBook& book, bool icons);
    void SetupWindow() override;
    void DrawEntry(DRAWITEMSTRUCT& item) override;
    void ScrollColumns(int delta) override;
    int FirstScrolled() const { return header_->FirstScrolled(); }
    int ScrollMaximum() const { return scrollMax_; }
    LRESULT EvHScroll(WPARAM code, LPARAM pos);
    const char* GetClassName() override { return "TPhoneListView"; }

protected:
    void Layout(TSize size) override;

private:
    void SetFirstScrolled(int first);
    bool icons_;
    int iconWidth_, iconCellHeight_;
    int scrollMax_ = 0;
    TPhoneListHeader* header_;
    TWindowScrollBar* bar_;
    TBitmap pendingMark_, sentMark_;
    DECLARE_RESPONSE_TABLE(TPhoneListView);
};

class TPhoneIconView : public TPhoneView {
public:
    TPhoneIconView(TPhoneWindow* window, TPhoneBook& book);
    void SetupWindow() override;
    void DrawEntry(DRAWITEMSTRUCT& item) override;
    const char* GetClassName() override { return "TPhoneIconView"; }

protected:
    void Layout(TSize size) override;
};

// The character width and line height of the views' text.
struct TViewTextSize {
    int charWidth;
    int lineHeight;
};
TViewTextSize ViewTextSize();
// Draws an entry icon into the rectangle over the colour behind it.
void DrawEntryIcon(TDC& dc, const TIconHandle& icon, int x, int y, TColorRef background);
