#include "app/browse.h"

#include <cstdio>

#include "app/dialog_base.h"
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
    if (t.size() > max)
        t.resize(max);
    return t;
}
} // namespace

int BrowseDirectory(TDialog* dialog, int editId, const char* title) {
    std::string dir = EditText(dialog, editId, 65);
    if (!ChooseDirectory(dialog, title ? title : "", dir))
        return 0;
    dialog->SetDlgItemText(editId, dir.c_str());
    return 1;
}

int BrowseFile(TDialog* dialog, int editId, const char* title, const char* filter) {
    std::string path = EditText(dialog, editId, 79);
    if (!ChooseExistingFile(dialog, title ? title : "",
                            filter ? filter : LoadResString(kStrAllFiles), path))
        return 0;
    dialog->SetDlgItemText(editId, path.c_str());
    return 1;
}

std::string ProgramNameFor(const std::string& path, size_t fieldSize) {
    std::string name = hostfs::FileNamePart(path);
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
        std::snprintf(text, sizeof text, LoadResString(kStrNameTooLong),
                      hostfs::FileNamePart(path).c_str(), int(kProgramNameField - 1));
        ShowMessageBox(dialog, text, LoadResString(kStrError), MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    dialog->SetDlgItemText(editId, name.c_str());
    return 1;
}
