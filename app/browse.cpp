/*
 * Runs the folder, file and program choosers for an edit of a dialog. Each one reads the edit as
 * its starting point, runs a modal chooser, and writes the edit only after the choice is accepted,
 * so every early return of 0 leaves the edit as it was. Choosing a program adds a length check,
 * since only the bare file name is stored.
 */
#include "app/browse.h"

#include <cstdio>

#include "app/bor_common_dialogs.h"
#include "app/dialog_base.h"
#include "app/file_chooser_dialog.h"
#include "app/res_strings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/file_chooser.h"

namespace {
constexpr uint16_t kStrAllFiles = 400;
constexpr uint16_t kStrExecutables = 410;
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrNameTooLong = 9100;
constexpr size_t kProgramNameField = 9;

// The text of the dialog's edit, at most max characters.
std::string EditText(TDialog* dialog, int id, size_t max) {
    std::string t = dialog->GetDlgItemText(id);
    // Longer text is cut, not refused: the limit of 79 turns an 85-character path into its first
    // 79 characters, which then only seed the chooser.
    if (t.size() > max)
        t.resize(max);
    return t;
}
} // namespace

int BrowseDirectory(TDialog* dialog, int editId, const char* title) {
    // Hide read-only, do not change the directory, the path must exist.
    TOpenSaveDialog::TData data(0x080C);
    data.InitialDir = EditText(dialog, editId, 65);
    if (ExecDialog(new TChangeDirDialog(dialog, data, title ? title : "")) != IDOK)
        return 0;
    dialog->SetDlgItemText(editId, data.FileName.c_str());
    return 1;
}

int BrowseFile(TDialog* dialog, int editId, const char* title, const char* filter,
               const std::string& startFolder) {
    // Share aware, the path must exist, do not change the directory, hide read-only.
    TOpenSaveDialog::TData data(0x480C, filter ? filter : LoadResString(kStrAllFiles));
    const std::string path = EditText(dialog, editId, 79);
    // The edit's path is split so that the dialog opens in its folder with the file name filled
    // in. A bare name has no folder part, and only then does startFolder apply.
    data.FileName = hostfs::FileNamePart(path);
    data.InitialDir = hostfs::DirectoryPart(path);
    if (data.InitialDir.empty())
        data.InitialDir = startFolder;
    if (ExecDialog(new TBorFileOpenDialog(dialog, data, title ? title : "", 119)) != IDOK)
        return 0;
    dialog->SetDlgItemText(editId, data.FileName.c_str());
    return 1;
}

std::string ProgramNameFor(const std::string& path, size_t fieldSize) {
    std::string name = hostfs::FileNamePart(path);
    // The extra 1 is the terminating NUL. With a field of 9, an 8-character name needs 9 bytes and
    // fits, while a 9-character name needs 10 and gives an empty result.
    if (name.empty() || name.size() + 1 > fieldSize)
        return {};
    return name;
}

int ChooseProgram(TDialog* dialog, int editId, const char* title) {
    std::string path = EditText(dialog, editId, 79);
    if (!ChooseExistingFile(dialog, title ? title : "", LoadResString(kStrExecutables), path))
        return 0;
    const std::string name = ProgramNameFor(path, kProgramNameField);
    if (name.empty()) {
        char text[400];
        // String 9100 is the format here and must take a string and then an int: the chosen name
        // and the longest allowed length, 9 - 1 = 8.
        std::snprintf(text, sizeof text, LoadResString(kStrNameTooLong),
                      hostfs::FileNamePart(path).c_str(), int(kProgramNameField - 1));
        ShowMessageBox(dialog, text, LoadResString(kStrError), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    dialog->SetDlgItemText(editId, name.c_str());
    return 1;
}
