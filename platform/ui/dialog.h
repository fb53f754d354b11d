// TDialog: a dialog built from a template of the resource script. Controls are placed in
// dialog units converted through the dialog font's average character size; the tab order
// is the creation order. Execute runs it modally in a nested loop; Create makes it modeless.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

struct TResDialog;

// An icon handle: a system icon number (IDI_*) or an icon resource number.
using HICON = uint16_t;
enum : uint16_t {
    IDI_HAND = 32513,
    IDI_QUESTION = 32514,
    IDI_EXCLAMATION = 32515,
    IDI_ASTERISK = 32516
};
// The system icon of that number, or the program's icon resource; 0 when there is none.
HICON LoadIcon(uint16_t id);
// An icon made from an image of width x height ARGB pixels, row by row from the top, for
// a static's STM_SETICON; 0 when it cannot be made. It lives until DestroyIcon.
HICON CreateIconFromImage(int width, int height, const uint32_t* argb);
// Frees an icon of CreateIconFromImage; false for any other handle.
bool DestroyIcon(HICON icon);

// A dialog template made at run time (a script's dialog): the fields of a resource template,
// holding its own texts. Positions and sizes are dialog units of its font.
struct TDialogDescription {
    struct TControl {
        std::string className, text;
        int32_t id = -1;
        uint32_t style = 0;
        int16_t x = 0, y = 0, cx = 0, cy = 0;
    };
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption, className, fontName;
    uint16_t fontSize = 0;
    std::vector<TControl> controls;
};

class TDialog : public TWindow {
public:
    TDialog(TWindow* parent, uint16_t resId);
    // A dialog of a run-time template (resource id 0).
    TDialog(TWindow* parent, TDialogDescription description);
    ~TDialog() override;

    // Runs the dialog modally; returns the id that ended it (-1 when the template does not
    // exist).
    virtual int Execute();
    bool Create() override;
    // Ends a modal dialog with the result (closes a modeless one).
    void CloseWindow(int retVal = IDCANCEL) override;
    void Destroy(int retVal = IDCANCEL) override;
    void EndDialog(int retVal);
    bool IsModal() const { return modal_; }
    uint16_t GetResId() const { return resId_; }

    HWND GetDlgItem(int id) const { return ::GetDlgItem(GetHandle(), id); }
    LRESULT SendDlgItemMessage(int id, UINT msg, WPARAM wParam = 0, LPARAM lParam = 0);
    void SetDlgItemText(int id, const char* text) { ::SetWindowText(GetDlgItem(id), text); }
    std::string GetDlgItemText(int id) const { return ::GetWindowText(GetDlgItem(id)); }

    // The record the dialog's controls move their values to and from, in creation order:
    // written into the controls when the dialog is set up, read back when it closes with
    // a command that passes CanClose (OK). nullptr (the default) transfers nothing.
    void SetTransferBuffer(void* buffer) { transferBuffer_ = buffer; }
    void* GetTransferBuffer() const { return transferBuffer_; }
    // Moves the controls' values; returns the bytes of the buffer they occupy.
    virtual unsigned TransferData(TTransferDirection direction);
    void SetupWindow() override;

    // Dialog units of this dialog's font to pixels.
    TSize DialogUnitsToPixels(int x, int y) const;
    // The height (pixels) control id needs to show its whole text wrapped at that width.
    int TextHeightForWidth(int id, int width) const;
    // Makes the dialog dx, dy pixels larger around control id, which grows by as much: a
    // control that surrounds it grows too; one below it moves down, growing as wide when it
    // spans its width and moving by half of dx otherwise (a row of buttons stays centred).
    void GrowAround(int id, int dx, int dy);

    const char* GetClassName() override { return "TDialog"; }
    void CmOk();
    void CmCancel();
    LRESULT EvCommand(UINT id, HWND hWndCtl, uint16_t notifyCode) override;

protected:
    QWidget* CreateHost(QWidget* parentWidget) override;

private:
    void BuildControls(QWidget* host, const TResDialog& tpl);
    uint16_t resId_;
    std::unique_ptr<TDialogDescription> description_;
    bool modal_ = false;
    int result_ = IDCANCEL;
    int baseX_ = 6, baseY_ = 13;
    void* transferBuffer_ = nullptr;

    DECLARE_RESPONSE_TABLE(TDialog);
};
