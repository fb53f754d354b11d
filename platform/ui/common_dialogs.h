// The common dialogs: file open and save, font, colour and print, on the host's own
// dialogs. Each is a TDialog, so it runs with Execute (or ExecDialog) as every dialog does:
// OK (the host dialog's accept, or command IDOK sent or posted to it) leaves the choice in
// the data and ends it with IDOK; Cancel leaves the data as it was and ends it with IDCANCEL.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"

class QDialog;
class QPrinter;

// The window system's warning beep.
void MessageBeep(UINT type);

// Flags of the file dialogs.
enum : uint32_t {
    OFN_READONLY = 0x0001,
    OFN_OVERWRITEPROMPT = 0x0002,
    OFN_HIDEREADONLY = 0x0004,
    OFN_NOCHANGEDIR = 0x0008,
    OFN_SHOWHELP = 0x0010,
    OFN_ALLOWMULTISELECT = 0x0200,
    OFN_EXTENSIONDIFFERENT = 0x0400,
    OFN_PATHMUSTEXIST = 0x0800,
    OFN_FILEMUSTEXIST = 0x1000,
    OFN_CREATEPROMPT = 0x2000,
    OFN_SHAREAWARE = 0x4000,
    OFN_NOREADONLYRETURN = 0x8000,
};

// The base of the common dialogs: a host dialog of the window system in a TDialog.
class TCommonDialog : public TDialog {
public:
    TCommonDialog(TWindow* parent, uint16_t templateId, const char* title);
    ~TCommonDialog() override;
    const char* GetClassName() override { return "TCommonDialog"; }
    // IDOK: the host dialog's own accept (with its checks).
    void CmHostOk();

protected:
    QWidget* CreateHost(QWidget* parentWidget) override;
    // The host dialog, made when the dialog is created.
    virtual QDialog* MakeHost(QWidget* parent) = 0;
    // The host dialog has ended: on OK, copy the choice into the data.
    virtual void HostDone(bool accepted) = 0;
    template <class T> T* Host() const { return static_cast<T*>(HostWidget()); }

private:
    friend class TCommonDialogBridge;
    DECLARE_RESPONSE_TABLE(TCommonDialog);
};

class TOpenSaveDialog : public TCommonDialog {
public:
    struct TData {
        // filter: pairs of a description and its patterns, all separated by '|'
        // ("Script files (*.scr,*.scc)|*.scr;*.scc"); a null filter lists every file.
        TData(uint32_t flags = 0, const char* filter = nullptr, const char* customFilter = nullptr,
              const char* initialDir = nullptr, const char* defExt = nullptr);
        void SetFilter(const char* filter);

        uint32_t Flags;
        // Description and patterns (';' between patterns) of each filter.
        std::vector<std::pair<std::string, std::string>> Filter;
        int FilterIndex = 1; // 1 is the first filter
        std::string InitialDir;
        std::string DefExt;
        // In: the name shown at first (with or without a folder). Out: the chosen file's full
        // path; with multiple selection the first of FileNames.
        std::string FileName;
        std::vector<std::string> FileNames;
        int Error = 0;
    };

    TOpenSaveDialog(TWindow* parent, TData& data, uint16_t templateId, const char* title,
                    bool save);
    TData& Data() { return data_; }
    // The filter as the host dialog shows it: "Description (*.a *.b)" per filter.
    static std::vector<std::string> HostFilters(const TData& data);

protected:
    QDialog* MakeHost(QWidget* parent) override;
    void HostDone(bool accepted) override;
    TData& data_;

private:
    bool save_;
};

class TFileOpenDialog : public TOpenSaveDialog {
public:
    TFileOpenDialog(TWindow* parent, TData& data, uint16_t templateId = 0,
                    const char* title = nullptr)
        : TOpenSaveDialog(parent, data, templateId, title, false) {}
    const char* GetClassName() override { return "TFileOpenDialog"; }
};

class TFileSaveDialog : public TOpenSaveDialog {
public:
    TFileSaveDialog(TWindow* parent, TData& data, uint16_t templateId = 0,
                    const char* title = nullptr)
        : TOpenSaveDialog(parent, data, templateId, title, true) {}
    const char* GetClassName() override { return "TFileSaveDialog"; }
};

class TChooseFontDialog : public TCommonDialog {
public:
    enum : uint32_t { CF_SCREENFONTS = 0x1, CF_PRINTERFONTS = 0x2, CF_FIXEDPITCHONLY = 0x4000 };
    struct TData {
        uint32_t Flags = CF_SCREENFONTS;
        TFontSpec LogFont;   // in and out; pointSize is set on OK
        TColorRef Color = 0; // kept as given: the host dialog chooses no colour
    };
    TChooseFontDialog(TWindow* parent, TData& data, uint16_t templateId = 0,
                      const char* title = nullptr);
    TData& Data() { return data_; }
    const char* GetClassName() override { return "TChooseFontDialog"; }

protected:
    QDialog* MakeHost(QWidget* parent) override;
    void HostDone(bool accepted) override;
    TData& data_;
};

class TChooseColorDialog : public TCommonDialog {
public:
    struct TData {
        uint32_t Flags = 0;
        TColorRef Color = 0;
        TColorRef CustColors[16] = {};
    };
    TChooseColorDialog(TWindow* parent, TData& data, uint16_t templateId = 0,
                       const char* title = nullptr);
    const char* GetClassName() override { return "TChooseColorDialog"; }

protected:
    QDialog* MakeHost(QWidget* parent) override;
    void HostDone(bool accepted) override;
    TData& data_;
};

class TPrintDialog : public TCommonDialog {
public:
    enum : uint32_t {
        PD_ALLPAGES = 0x0000,
        PD_SELECTION = 0x0001,
        PD_PAGENUMS = 0x0002,
        PD_NOSELECTION = 0x0004,
        PD_NOPAGENUMS = 0x0008,
        PD_COLLATE = 0x0010,
        PD_PRINTTOFILE = 0x0020,
        PD_PRINTSETUP = 0x0040,
    };
    struct TData {
        uint32_t Flags = PD_NOSELECTION | PD_NOPAGENUMS;
        int FromPage = 1, ToPage = 1, MinPage = 1, MaxPage = 1;
        int Copies = 1;
        // The printer the dialog sets up (kept by the printer object).
        QPrinter* Printer = nullptr;
    };
    // setupTemplateId: the print setup dialog's template (the host's own setup page here).
    TPrintDialog(TWindow* parent, TData& data, uint16_t printTemplateId = 0,
                 uint16_t setupTemplateId = 0, const char* title = nullptr);
    const char* GetClassName() override { return "TPrintDialog"; }

protected:
    QDialog* MakeHost(QWidget* parent) override;
    void HostDone(bool accepted) override;
    TData& data_;
};
