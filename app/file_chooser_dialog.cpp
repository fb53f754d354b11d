/*
 * Lets the user browse folders and pick a file, or in the derived dialog a folder, keeping the
 * place and the filter in folder_ and patterns_. List, type and place events change one of these
 * two or fill the name edit, and Refresh then rebuilds the lists from them. CmOk reads the edit
 * and decides whether its text is a pattern, a folder or a file name. Names pass through FullPath,
 * which resolves them against folder_, so folder_ must be set before it is called. The result
 * reaches the caller through the data_ reference, which must outlive the dialog.
 */
#include "app/file_chooser_dialog.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"

namespace {

constexpr int kEditName = 1152;
constexpr int kFileList = 1120;
constexpr int kFolderList = 1121;
constexpr int kTypeBox = 1136;
constexpr int kPlaceBox = 1137;
constexpr int kFolderText = 1088;
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrInvalidPath = 841;
constexpr uint16_t kStrInvalidDir = 847;
constexpr uint16_t kStrCannotFind = 849;

// Matches the whole of s against p, ignoring case; '?' takes exactly one character and '*' any
// number, including none. For a '*' it tries the rest of the pattern at each later position:
// "*.zip" on "a.b.zip" fails at ".b.zip" and then matches at ".zip".
bool WildMatch(const char* p, const char* s) {
    for (; *p; ++p, ++s) {
        if (*p == '*') {
            // A run of stars means the same as one; skipping it avoids needless nested retries.
            while (p[1] == '*')
                ++p;
            if (!p[1])
                return true;
            for (; *s; ++s)
                if (WildMatch(p + 1, s))
                    return true;
            return WildMatch(p + 1, s);
        }
        if (!*s)
            return false;
        // The casts keep bytes above 127 from reaching tolower as negative values, which it does
        // not allow.
        if (*p != '?' && std::tolower(uint8_t(*p)) != std::tolower(uint8_t(*s)))
            return false;
    }
    return *s == '\0';
}

bool HasWildcards(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// A typed name as its folder (the root kept as "/") and the rest; false when it has no folder.
bool SplitFolder(const std::string& name, std::string& folder, std::string& rest) {
    const size_t slash = name.rfind('/');
    if (slash == std::string::npos)
        return false;
    folder = name.substr(0, slash == 0 ? 1 : slash);
    rest = name.substr(slash + 1);
    return true;
}

// Resolves "." and "..", and links in the part of the path that exists; a missing tail is kept, so
// names of new files work too. If resolving fails the path is used as given. Trailing slashes go,
// except for the root's own.
std::string Normal(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
    std::string s = ec ? path : p.string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TFileChooserDialog, THelpDialog)
EV_COMMAND(IDOK, CmOk), EV_COMMAND(1038, CmHelpButton),
    EV_CHILD_NOTIFY(kFileList, LBN_SELCHANGE, EvFileSelChange),
    EV_CHILD_NOTIFY(kFileList, LBN_DBLCLK, EvFileDblClk),
    EV_CHILD_NOTIFY(kFolderList, LBN_DBLCLK, EvFolderDblClk),
    EV_CHILD_NOTIFY(kTypeBox, CBN_SELCHANGE, EvTypeChange),
    EV_CHILD_NOTIFY(kPlaceBox, CBN_SELCHANGE, EvPlaceChange), END_RESPONSE_TABLE;

TFileChooserDialog::TFileChooserDialog(TWindow* parent, uint16_t resId, TData& data,
                                       const char* title, int32_t helpContext)
    : THelpDialog(parent, resId, helpContext), data_(data) {
    if (title)
        title_ = title;
}

// Spaces and commas separate patterns as well as semicolons, so a single pattern cannot contain
// them. In "*.a; *.b" the piece between ';' and the space is empty and is skipped; an empty list
// matches nothing.
bool TFileChooserDialog::MatchesPatterns(const std::string& name, const std::string& patterns) {
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t end = patterns.find_first_of(";, ", start);
        if (end == std::string::npos)
            end = patterns.size();
        std::string p = patterns.substr(start, end - start);
        // "*.*" names every file, with or without an extension.
        if (p == "*.*")
            p = "*";
        if (!p.empty() && WildMatch(p.c_str(), name.c_str()))
            return true;
        start = end + 1;
    }
    return false;
}

// An empty name means the folder shown, a leading slash an absolute path, and "~" or "~/..." the
// home folder, or the root when HOME is not set. Anything else, "~bob" included, is taken relative
// to folder_.
std::string TFileChooserDialog::FullPath(const std::string& name) const {
    if (name.empty())
        return folder_;
    if (name[0] == '/')
        return Normal(name);
    if (name == "~" || name.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        return Normal(hostfs::JoinPath(home ? home : "/", name.size() > 2 ? name.substr(2) : ""));
    }
    return Normal(hostfs::JoinPath(folder_, name));
}

void TFileChooserDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    for (const auto& [desc, pats] : data_.Filter)
        SendDlgItemMessage(kTypeBox, CB_ADDSTRING, 0, LPARAM(desc.c_str()));
    // FilterIndex counts from 1: with three filters, 2 gives index 1, while 0 or 4 falls back to
    // the first filter.
    const int index = data_.FilterIndex >= 1 && size_t(data_.FilterIndex) <= data_.Filter.size()
                          ? data_.FilterIndex - 1
                          : 0;
    if (!data_.Filter.empty()) {
        SendDlgItemMessage(kTypeBox, CB_SETCURSEL, WPARAM(index));
        patterns_ = data_.Filter[size_t(index)].second;
    }
    // The box is filled in the order of places_, so its item numbers index the vector. This has to
    // happen before Refresh, which selects a place by that number.
    places_ = Places();
    for (const std::string& p : places_)
        SendDlgItemMessage(kPlaceBox, CB_ADDSTRING, 0, LPARAM(p.c_str()));

    std::string dir = data_.InitialDir, name = data_.FileName;
    // A folder given within the file name takes precedence over InitialDir.
    SplitFolder(data_.FileName, dir, name);
    // Set first because FullPath resolves a relative dir against folder_; it also remains the
    // folder when dir is empty or missing.
    folder_ = hostfs::CurrentDirectory();
    if (!dir.empty() && hostfs::DirectoryExists(FullPath(dir)))
        folder_ = FullPath(dir);
    // A pattern given as the file name overrides the one from the chosen filter.
    if (HasWildcards(name))
        patterns_ = name;
    SetDlgItemText(kEditName, name.empty() ? patterns_.c_str() : name.c_str());
    // Called directly and not through ChangeFolder, so FolderChanged does not run during setup; a
    // derived class that needs it must do that work itself afterwards.
    Refresh();
}

std::vector<std::string> TFileChooserDialog::Places() const {
    std::vector<std::string> places = {"/"};
    if (const char* home = std::getenv("HOME"); home && *home)
        places.push_back(home);
    if (!StartDir().empty())
        places.push_back(StartDir());
    return places;
}

bool TFileChooserDialog::ChangeFolder(const std::string& path) {
    const std::string full = FullPath(path);
    std::error_code ec;
    // Opening the listing is the test. It comes before folder_ is changed, so on failure the
    // dialog goes on showing the old folder.
    std::filesystem::directory_iterator it(full, ec);
    if (ec)
        return false;
    folder_ = full;
    Refresh();
    FolderChanged();
    return true;
}

void TFileChooserDialog::Refresh() {
    SetDlgItemText(kFolderText, folder_.c_str());
    // The places box shows the place the folder lies in (the nearest one), as the drive box
    // shows the folder's drive.
    int place = -1;
    size_t longest = 0;
    for (size_t i = 0; i < places_.size(); ++i) {
        const std::string& p = places_[i];
        // The prefix must end at a path boundary: "/home" holds "/home/in" but not "/homework".
        // The root ends in a slash itself and so holds any absolute path.
        const bool holds =
            folder_.rfind(p, 0) == 0 &&
            (folder_.size() == p.size() || p.back() == '/' || folder_[p.size()] == '/');
        // The longest match wins, so a folder below home selects home and not the root. Of two
        // equal places the first is kept. If none holds the folder, place stays -1 and the box
        // shows no selection.
        if (holds && (place < 0 || p.size() > longest)) {
            place = int(i);
            longest = p.size();
        }
    }
    SendDlgItemMessage(kPlaceBox, CB_SETCURSEL, WPARAM(place));
    std::vector<std::string> files, folders;
    std::error_code ec;
    // The error-code forms keep a failing read from throwing; the loop ends there and the entries
    // read so far are shown.
    for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code e2;
        // Folders are listed whatever the pattern, so the user can still move about while files
        // are filtered.
        if (it->is_directory(e2))
            folders.push_back(name);
        else if (MatchesPatterns(name, patterns_))
            files.push_back(name);
    }
    auto byName = [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(
            a.begin(), a.end(), b.begin(), b.end(),
            [](char x, char y) { return std::tolower(uint8_t(x)) < std::tolower(uint8_t(y)); });
    };
    std::sort(files.begin(), files.end(), byName);
    std::sort(folders.begin(), folders.end(), byName);
    SendDlgItemMessage(kFileList, LB_RESETCONTENT);
    for (const std::string& f : files)
        SendDlgItemMessage(kFileList, LB_ADDSTRING, 0, LPARAM(f.c_str()));
    SendDlgItemMessage(kFolderList, LB_RESETCONTENT);
    // The root has no parent to go to. Elsewhere ".." is joined to folder_ and resolved by Normal.
    if (folder_ != "/")
        SendDlgItemMessage(kFolderList, LB_ADDSTRING, 0, LPARAM("[..]"));
    for (const std::string& d : folders)
        SendDlgItemMessage(kFolderList, LB_ADDSTRING, 0, LPARAM(("[" + d + "]").c_str()));
}

// Tests the text in a fixed order: pattern, existing folder, then file name with the checks that
// Flags ask for. The dialog closes only when a file name passes them all and FileNameOk accepts
// it.
void TFileChooserDialog::CmOk() {
    std::string text = GetDlgItemText(kEditName);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    if (text.empty())
        return;
    if (HasWildcards(text)) {
        // A pattern typed with its folder ("/data/in/*.zip") shows that folder through it.
        if (std::string dir, pattern; SplitFolder(text, dir, pattern)) {
            const std::string before = patterns_;
            // Set before ChangeFolder, whose Refresh already filters with it; the old pattern
            // comes back if the folder cannot be listed.
            patterns_ = pattern;
            if (!ChangeFolder(dir)) {
                patterns_ = before;
                char msg[400];
                std::snprintf(msg, sizeof msg, LoadResString(kStrInvalidPath), dir.c_str());
                ShowMessageBox(this, msg, LoadResString(kStrError), 0);
                return;
            }
            SetDlgItemText(kEditName, patterns_.c_str());
            return;
        }
        patterns_ = text;
        Refresh();
        return;
    }
    const std::string full = FullPath(text);
    if (hostfs::DirectoryExists(full)) {
        ChangeFolder(full);
        SetDlgItemText(kEditName, patterns_.c_str());
        return;
    }
    if ((data_.Flags & OFN_FILEMUSTEXIST) && !hostfs::FileExists(full)) {
        ShowMessageBox(this, LoadResString(kStrCannotFind), LoadResString(kStrError), 0x30);
        return;
    }
    // Just the containing folder is required here, so "/data/new.txt" is accepted for a file yet
    // to be written as long as "/data" exists.
    if ((data_.Flags & OFN_PATHMUSTEXIST) &&
        !hostfs::DirectoryExists(hostfs::DirectoryPart(full))) {
        char msg[400];
        std::snprintf(msg, sizeof msg, LoadResString(kStrInvalidPath), text.c_str());
        ShowMessageBox(this, msg, LoadResString(kStrError), 0);
        return;
    }
    if (!FileNameOk(full))
        return;
    // Written after the last check, so a refused name leaves the caller's FileName and FileNames
    // unchanged.
    data_.FileName = full;
    data_.FileNames = {full};
    CloseWindow(IDOK);
}

bool TFileChooserDialog::FileNameOk(const std::string&) {
    return true;
}

void TFileChooserDialog::EvFileSelChange() {
    const int sel = int(SendDlgItemMessage(kFileList, LB_GETCURSEL));
    if (sel >= 0) {
        char name[256];
        SendDlgItemMessage(kFileList, LB_GETTEXT, WPARAM(sel), LPARAM(name));
        // The name goes into the edit because CmOk, which a double click also runs, reads its
        // choice from there.
        SetDlgItemText(kEditName, name);
    }
    // Runs even when nothing is selected, so overrides must cope with an empty selection.
    FileSelChanged();
}

void TFileChooserDialog::EvFolderDblClk() {
    const int sel = int(SendDlgItemMessage(kFolderList, LB_GETCURSEL));
    if (sel < 0)
        return;
    char text[256];
    SendDlgItemMessage(kFolderList, LB_GETTEXT, WPARAM(sel), LPARAM(text));
    std::string name = text;
    // Takes off the brackets Refresh added for display: "[in]" becomes "in" and "[..]" becomes
    // "..".
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2);
    ChangeFolder(name);
}

void TFileChooserDialog::EvTypeChange() {
    const int sel = int(SendDlgItemMessage(kTypeBox, CB_GETCURSEL));
    if (sel < 0 || size_t(sel) >= data_.Filter.size())
        return;
    // Stored at once, counting from 1 again, so the caller sees the last type chosen even if the
    // dialog is cancelled.
    data_.FilterIndex = sel + 1;
    patterns_ = data_.Filter[size_t(sel)].second;
    SetDlgItemText(kEditName, patterns_.c_str());
    Refresh();
}

void TFileChooserDialog::EvPlaceChange() {
    const int sel = int(SendDlgItemMessage(kPlaceBox, CB_GETCURSEL));
    if (sel >= 0 && size_t(sel) < places_.size())
        ChangeFolder(places_[size_t(sel)]);
}

// ---------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TChangeDirDialog, TFileChooserDialog)
EV_COMMAND(3184, CmDirOk), END_RESPONSE_TABLE;

// Remembers the current directory for CmDirOk to restore. The file name "*.*" has no folder part,
// so InitialDir stays in force, and as a pattern it lists all files. It remains in the data unless
// a folder is chosen, so callers should read FileName only after IDOK.
TChangeDirDialog::TChangeDirDialog(TWindow* parent, TData& data, const char* title)
    : TFileChooserDialog(parent, 111, data, title, 502), startDir_(GetCurrentDir()) {
    data_.FileName = "*.*";
}

void TChangeDirDialog::SetupWindow() {
    TFileChooserDialog::SetupWindow();
    // The base setup has put the pattern in the edit; this replaces it with the folder, which is
    // what CmDirOk reads.
    ShowFolder();
}

void TChangeDirDialog::ShowFolder() {
    SetDlgItemText(kEditName, Folder().c_str());
}

void TChangeDirDialog::CmDirOk() {
    const std::string typed = GetDlgItemText(kEditName);
    // Made current for a moment, as the test that it is a usable folder, then given back.
    if (!typed.empty() && ChangeCurrentDir(FullPath(typed))) {
        // Read back while the folder is current, and so before the next line returns to the
        // starting directory.
        data_.FileName = GetCurrentDir();
        ChangeCurrentDir(startDir_);
        CloseWindow(IDOK);
        return;
    }
    ShowMessageBox(this, LoadResString(kStrInvalidDir), LoadResString(kStrError), 0);
    ShowFolder();
}

// Refuses any file name that CmOk passes on, since a folder is wanted; IDOK therefore comes from
// CmDirOk alone.
bool TChangeDirDialog::FileNameOk(const std::string& fullPath) {
    char msg[400];
    std::snprintf(msg, sizeof msg, LoadResString(kStrInvalidPath), fullPath.c_str());
    ShowMessageBox(this, msg, LoadResString(kStrError), 0);
    return false;
}
