// "Select Icon" (template 135): a file chooser that shows the icons inside the chosen file
// (the icon groups of an executable, or the one icon of an icon file) in a row, to pick one.
#pragma once
#include <cstdint>
#include <vector>

#include "app/file_chooser_dialog.h"
#include "app/icon_file.h"
#include "platform/ui/dc.h"

// One row of icons drawn as buttons, scrolled sideways; the selected (or focused) one is
// drawn pressed. Clicks select, a double click is LBN_DBLCLK to the parent.
class TIconListBox : public TWindow {
public:
    // x, y in the parent's pixels; the height is one row of icons and the scroll strip.
    TIconListBox(TWindow* parent, int id, int x, int y, int width);
    const char* GetClassName() override { return "TIconListBox"; }

    static int ColumnWidth() { return kSystemIconSize + 7; }
    static int ItemHeight() { return kSystemIconSize + 6; }
    static int ScrollHeight() { return 16; }

    // Adds an icon; false when it cannot be made.
    bool AddIcon(const TIconImage& icon);
    void Clear();
    int Count() const { return int(icons_.size()); }
    int GetSelIndex() const { return sel_; }
    void SetSelIndex(int index);
    int FirstVisible() const { return first_; }
    bool Loaded() const { return loaded_; }
    void SetLoaded(bool loaded) { loaded_ = loaded; }

    void Paint(TDC& dc, bool erase, TRect& rect) override;
    void EvLButtonDown(UINT keys, TPoint at);
    LRESULT EvDblClk(WPARAM, LPARAM lp);
    void EvKeyDown(UINT key, UINT repeat, UINT flags);
    LRESULT EvFocus(WPARAM, LPARAM);

private:
    int VisibleColumns() const;
    void ScrollTo(int first);
    void Notify(uint16_t code);
    std::vector<TBitmap> icons_;
    int sel_ = -1;
    int first_ = 0;
    bool loaded_ = false;
    DECLARE_RESPONSE_TABLE(TIconListBox);
};

class TFileIconDialog : public TFileChooserDialog {
public:
    TFileIconDialog(TWindow* parent, TData& data, int16_t* iconIndex);
    void SetupWindow() override;
    // Loads the icons of a file into the list, selecting index (item 0 when it is not
    // below the number loaded); returns the number loaded.
    int LoadIcons(const std::string& fileName, int index);
    TIconListBox* IconList() const { return list_; }
    void EvIconDblClk();

protected:
    bool FileNameOk(const std::string& fullPath) override;
    void FileSelChanged() override;

private:
    void ClearIcons();
    int16_t* index_;
    TIconListBox* list_ = nullptr;
    DECLARE_RESPONSE_TABLE(TFileIconDialog);
};
