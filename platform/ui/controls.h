// The control objects of the class library: each wraps a control of a dialog template
// (constructed with the dialog as parent and the control's id, it takes over that control
// when the dialog is created), answers the standard control messages through its widget,
// and moves its value to and from a transfer buffer.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window.h"

class TDC;
class TValidator;

// Transfer directions: read the control into the buffer, write the buffer into the
// control, or only report the size the control occupies.
enum TTransferDirection : int { tdGetData = 0, tdSetData = 1, tdSizeData = 2 };

// Owner-draw states and the record an owner-drawn list item is drawn with.
enum : UINT { ODS_SELECTED = 0x0001, ODS_DISABLED = 0x0004, ODS_FOCUS = 0x0010 };
enum : UINT { ODA_DRAWENTIRE = 0x0001, ODA_SELECT = 0x0002, ODA_FOCUS = 0x0004 };
struct DRAWITEMSTRUCT {
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = ODA_DRAWENTIRE;
    UINT itemState = 0;
    HWND hwndItem = nullptr;
    TDC* hDC = nullptr;
    TRect rcItem;
};

// The common start of drawing an owner-drawn item: for a focus change alone the focus
// rectangle, and false (nothing more to draw); otherwise the item's background in the
// colours of its selection state, transparent text in the matching colour, and true.
bool BeginOwnerDrawnItem(DRAWITEMSTRUCT& item);

class TControl : public TWindow {
public:
    // A control of the parent dialog's template, by its id.
    TControl(TWindow* parent, int resourceId);
    ~TControl() override;

    // Takes over the template's control of this id (false when the template has none),
    // then runs SetupWindow.
    bool Create() override;
    int GetId() const { return Attr.Id; }

    // Messages go to the control's own table first, then to the widget's handling.
    LRESULT SendMessage(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);

    // Moves the control's value; returns the bytes of the buffer it occupies.
    virtual unsigned Transfer(void* buffer, TTransferDirection direction);
    void EnableTransfer() { transfer_ = true; }
    void DisableTransfer() { transfer_ = false; }
    bool IsTransferEnabled() const { return transfer_; }

    // Owner drawing of list items (and of a combo box's selection field).
    virtual void DrawItem(DRAWITEMSTRUCT& item);

    const char* GetClassName() override { return "TControl"; }

protected:
    // A control of a window rather than of a dialog template: Create makes its widget
    // through MakeRunTimeWidget, placed at Attr's position.
    void SetRunTime(bool runTime) { runTime_ = runTime; }
    virtual QWidget* MakeRunTimeWidget(QWidget* parent);
    // When set, the control paints itself through Paint instead of the widget.
    void SetOwnPaint(bool own) { ownPaint_ = own; }
    bool OwnPaint() const { return ownPaint_; }

private:
    friend class TControlFilter;
    bool transfer_ = false;
    bool ownPaint_ = false;
    bool runTime_ = false;
    class TControlFilter* filter_ = nullptr;
};

// A static text; not transferred unless enabled. Its transfer moves textLen bytes.
class TStatic : public TControl {
public:
    TStatic(TWindow* parent, int resourceId, unsigned textLen = 0);
    unsigned Transfer(void* buffer, TTransferDirection direction) override;
    void SetText(const char* text);
    std::string GetText() const;
    unsigned GetTextLen() const { return textLen_; }
    const char* GetClassName() override { return "TStatic"; }

protected:
    unsigned textLen_;
};

// A push button; no transfer.
class TButton : public TControl {
public:
    TButton(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}
    const char* GetClassName() override { return "TButton"; }
};

// A check box: transfers a 16-bit check state (BST_*).
class TCheckBox : public TButton {
public:
    TCheckBox(TWindow* parent, int resourceId, class TGroupBox* group = nullptr);
    unsigned Transfer(void* buffer, TTransferDirection direction) override;
    uint16_t GetCheck() const;
    void SetCheck(uint16_t state);
    void Check() { SetCheck(BST_CHECKED); }
    void Uncheck() { SetCheck(BST_UNCHECKED); }
    const char* GetClassName() override { return "TCheckBox"; }
};

// A radio button: as a check box, one 16-bit flag of its own.
class TRadioButton : public TCheckBox {
public:
    TRadioButton(TWindow* parent, int resourceId, class TGroupBox* group = nullptr)
        : TCheckBox(parent, resourceId, group) {}
    const char* GetClassName() override { return "TRadioButton"; }
};

// A group box; no transfer.
class TGroupBox : public TControl {
public:
    TGroupBox(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}
    const char* GetClassName() override { return "TGroupBox"; }
};

// An edit: transfers textLen bytes of NUL-terminated text; at most textLen - 1 characters
// can be typed. A validator attached to it checks the text on close and transfer.
class TEdit : public TStatic {
public:
    TEdit(TWindow* parent, int resourceId, unsigned textLen = 0);
    ~TEdit() override;
    void SetupWindow() override;
    unsigned Transfer(void* buffer, TTransferDirection direction) override;
    bool CanClose() override;

    // Takes ownership of the validator (nullptr removes it).
    void SetValidator(TValidator* validator);
    TValidator* GetValidator() const { return validator_.get(); }
    // Whether the text passes the validator; reports the error when asked to.
    bool IsValid(bool reportErr = false);
    // Types text at the caret as the keyboard would.
    void Insert(const std::string& ansiText);
    void SetSelection(int start, int end);
    // Shows one asterisk for each character instead of the text.
    void SetPasswordDisplay(bool on);
    // The text as the user sees it.
    std::string GetDisplayedText() const;
    const char* GetClassName() override { return "TEdit"; }

private:
    std::unique_ptr<TValidator> validator_;
};

// A list box: transfers nothing unless a derived class does.
class TListBox : public TControl {
public:
    TListBox(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}
    // A list of a window, made when the window is (LBS_ styles; place in its client area).
    TListBox(TWindow* parent, int resourceId, uint32_t style, const TRect& place);
    // A list of the template with LBS_OWNERDRAWFIXED draws its items through DrawItem.
    void SetupWindow() override;
    int AddString(const char* text);
    void SetItemData(int index, LPARAM data);
    LPARAM GetItemData(int index) const;
    int InsertString(const char* text, int index);
    int GetCount() const;
    int GetSelIndex() const;
    int SetSelIndex(int index);
    // The selected items of a list of many selections, in list order.
    std::vector<int> GetSelIndexes() const;
    std::string GetString(int index) const;
    void ClearList();
    const char* GetClassName() override { return "TListBox"; }

protected:
    QWidget* MakeRunTimeWidget(QWidget* parent) override;

private:
    uint32_t style_ = 0;
};

// A combo box: transfers nothing unless a derived class does. An owner-drawn one calls
// DrawItem for each item of its list and for the selection field.
class TComboBox : public TListBox {
public:
    TComboBox(TWindow* parent, int resourceId, unsigned textLen = 0);
    void SetupWindow() override;
    int AddString(const char* text);
    int GetCount() const;
    int GetSelIndex() const;
    int SetSelIndex(int index);
    std::string GetString(int index) const;
    int FindString(const char* prefix, int after = -1) const;
    void ClearList();
    void SetText(const char* text);
    std::string GetText() const;
    unsigned GetTextLen() const { return textLen_; }
    const char* GetClassName() override { return "TComboBox"; }

protected:
    // Makes the list owner-drawn (before the dialog is created), with items of that height
    // in pixels.
    void SetOwnerDraw(int itemHeight) { ownerDrawHeight_ = itemHeight; }

private:
    unsigned textLen_;
    int ownerDrawHeight_ = 0;
};

// A scroll bar: transfers nothing unless a derived class does.
class TScrollBar : public TControl {
public:
    TScrollBar(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}
    void SetRange(int min, int max);
    int GetPosition() const;
    void SetPosition(int pos);
    const char* GetClassName() override { return "TScrollBar"; }
};

// Moves the transfer-enabled controls among the window's children, in creation order,
// each over the next bytes of the buffer; returns the bytes used.
unsigned TransferChildren(TWindow& parent, void* buffer, TTransferDirection direction);
