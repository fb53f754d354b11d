// Browsing from an option dialog's edit: the directory chooser and the file chooser write
// their choice into the edit, and leave it as it was when cancelled.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/browse.h"
#include "app/dialog_base.h"
#include "platform/sys/host_files.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

constexpr int kEdit = 100; // the text static of a message-box template stands in for an edit

// Posted and not sent: the callback returns first, and the dialog's own loop then handles the
// command.
void PressId(HWND dlg, int id) {
    PostMessage(dlg, WM_COMMAND, WPARAM(id), MakeCommandLParam(nullptr, 0));
}

// The folder is a pointer to a std::string. Control 1152 is the chooser's edit, and 3184 the
// button that accepts the directory.
void TypeFolderAndOk(void* folder) {
    HWND dlg = ActiveModalDialog();
    SetWindowText(GetDlgItem(dlg, 1152), static_cast<std::string*>(folder)->c_str());
    PressId(dlg, 3184);
}

void CancelIt(void*) {
    PressId(ActiveModalDialog(), IDCANCEL);
}
void AcceptIt(void*) {
    PressId(ActiveModalDialog(), IDOK);
}

TEST(Browse, DirectoryChosenGoesIntoTheEdit) {
    TScratchDir dir;
    ASSERT_TRUE(hostfs::MakeDirectory(dir.File("dl")));
    const std::string before = hostfs::CurrentDirectory();
    TDialog owner(nullptr, 169);
    ASSERT_TRUE(owner.Create());
    owner.SetDlgItemText(kEdit, dir.Path().c_str());

    // Set before the call, because BrowseDirectory does not return until the chooser has been
    // closed.
    WhenModal(CancelIt, nullptr);
    EXPECT_EQ(BrowseDirectory(&owner, kEdit, "Download Directory"), 0);
    EXPECT_EQ(owner.GetDlgItemText(kEdit), dir.Path());

    // The callback gets the address of this string, so it has to live until BrowseDirectory
    // returns.
    std::string typed = dir.File("dl");
    WhenModal(TypeFolderAndOk, &typed);
    EXPECT_EQ(BrowseDirectory(&owner, kEdit, "Download Directory"), 1);
    // Just the last part is compared, as the chooser may spell the same folder with a different
    // leading path, for instance with links resolved. The next check shows that the result is a
    // real folder.
    EXPECT_EQ(hostfs::FileNamePart(owner.GetDlgItemText(kEdit)), "dl");
    EXPECT_TRUE(hostfs::DirectoryExists(owner.GetDlgItemText(kEdit)));
    EXPECT_EQ(hostfs::CurrentDirectory(), before);
    owner.Destroy();
}

TEST(Browse, FileChosenGoesIntoTheEdit) {
    TScratchDir dir;
    std::ofstream(dir.File("notes.txt")) << "x";
    TDialog owner(nullptr, 169);
    ASSERT_TRUE(owner.Create());
    owner.SetDlgItemText(kEdit, dir.File("notes.txt").c_str());

    WhenModal(CancelIt, nullptr);
    EXPECT_EQ(BrowseFile(&owner, kEdit, "Cover Sheet", nullptr), 0);
    EXPECT_EQ(owner.GetDlgItemText(kEdit), dir.File("notes.txt"));

    // The callback presses OK without typing, so the file chosen is the one already named in the
    // edit.
    WhenModal(AcceptIt, nullptr);
    EXPECT_EQ(BrowseFile(&owner, kEdit, "Cover Sheet", nullptr), 1);
    EXPECT_EQ(owner.GetDlgItemText(kEdit), dir.File("notes.txt"));
    owner.Destroy();
}

} // namespace
