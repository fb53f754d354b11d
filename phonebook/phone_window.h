// The phonebook window: a frame with its menu over one client that shows the program's
// phonebook in one of three views, and the commands that open, pack, print, edit, search
// and dial from it. At most one exists.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "app/help_frame.h"
#include "phonebook/entry_icons.h"
#include "platform/ui/window.h"

class TPhoneBook;
class TPhoneView;
class TPhoneFindDialog;

// The find dialog's transfer buffer.
struct TPhoneFindData {
    char text[28] = {};
    uint16_t forward = 1;
    uint16_t backward = 0;
};

class TPhoneWindow : public TWindow {
public:
    explicit TPhoneWindow(TPhoneBook& book);
    ~TPhoneWindow() override;
    void SetupWindow() override;
    const char* GetClassName() override { return "TPhoneWindow"; }

    TPhoneView* View() { return view_; }
    UINT ViewCommand() const { return viewCommand_; }
    TPhoneBook& Book() { return book_; }
    TPhoneFindData& FindData() { return find_; }
    void ForgetFindDialog() { findDialog_ = nullptr; }
    TPhoneFindDialog* FindDialog() { return findDialog_; }

    void SetTitle();
    int TagsFromSelection();
    void SelectionFromTags();
    void ReloadView();
    void SetView(UINT command);
    // Opens that phonebook in place of the one shown (a .fon file is converted first);
    // false when it could not be opened (the previous one is open again).
    bool OpenBook(const std::string& name);
    // Finds the next entry holding the find text (one hit), or tags every one (tagAll).
    bool Find(bool tagAll);
    void CheckEntryDevices();
    // Deletes the selected entries, asking for each one when confirm is set.
    void DeleteSelected(bool confirm);
    // Pastes the clipboard's entries at that position.
    void PasteAt(int position);

    // Commands of the window's menu.
    void CmOpen();
    void CmPack();
    void CmPrint();
    void CmPrintSetup();
    void CmExit();
    void CmCut();
    void CmCopy();
    void CmPaste();
    void CmAppend();
    void CmAddEntry();
    void CmInsertEntry();
    void CmDeleteEntry();
    void CmRevise();
    void CmFind();
    void CmFindNext();
    void CmGotoEntry();
    void CmSort();
    void CmGroup();
    void CmDial();
    void CmManualDial();
    void CmView(UINT command);
    void CmHelpContents();
    void CmHelpOnHelp();
    void CeSelection(TCommandEnabler& ce);
    void CeEntries(TCommandEnabler& ce);
    void CeClipboard(TCommandEnabler& ce);
    void CeNotFull(TCommandEnabler& ce);
    void CeFindNext(TCommandEnabler& ce);
    void CeDial(TCommandEnabler& ce);
    void CeView(TCommandEnabler& ce);
    void EvSize(UINT sizeType, TSize size);

private:
    void NewEntry(int position, uint16_t captionId);
    // Shows the phonebook's last write failure, when there was one; true when there was.
    bool ReportWriteFailure();
    TPhoneView* view_ = nullptr;
    TPhoneBook& book_;
    TPhoneFindData find_;
    TPhoneFindDialog* findDialog_ = nullptr;
    int lastHit_ = -1;
    UINT viewCommand_ = 0;
    DECLARE_RESPONSE_TABLE(TPhoneWindow);
};

class TPhoneFrameWindow : public TDecoratedHelpFrame {
public:
    TPhoneFrameWindow(TWindow* parent, TPhoneWindow* client);
    ~TPhoneFrameWindow() override;
    void SetupWindow() override;
    void EvSysCommand(UINT cmdType, LPARAM point);
    void EvDestroy();
    TPhoneWindow* Client() { return client_; }
    const char* GetClassName() override { return "TPhoneFrameWindow"; }

private:
    TPhoneWindow* client_;
    class TControlBar* bar_;
    DECLARE_RESPONSE_TABLE(TPhoneFrameWindow);
};

// Creates and shows the phonebook window for the book; nothing when it is open.
void OpenPhoneWindow(TWindow* parent, TPhoneBook* book);
// The open phonebook window; null while there is none.
TPhoneFrameWindow* PhoneWindowPointer();

// The icon of entries without one of their own: the first of the program's icon library.
TIconHandle DefaultEntryIcon();

// The main menu's Phonebook commands: Directory (opens the program's phonebook in its
// window; the phonebook is made and opened first when the program has none yet) and
// Manual Dial.
void PhonebookDirectoryCommand(TWindow* parent);
void PhonebookManualDialCommand(TWindow* parent);
// "Unable to open phonebook." with the reason the book gives.
void ReportPhoneBookOpenFailure(TWindow* parent, const TPhoneBook& book);
