#include "transfer/file_send_dialog.h"

#include <algorithm>
#include <filesystem>

#include "app/bor_common_dialogs.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/controls.h"
#include "transfer/file_list.h"
#include "transfer/protocol_status.h"
#include "transfer/transfer_front_end.h"

namespace {

constexpr int kNameEdit = 1152;
constexpr int kFileList = 1120;
constexpr int kFolderList = 1121;
constexpr int kTypeBox = 1136;
constexpr int kPlaceBox = 1137;
constexpr int kProtocolBox = 1138;
constexpr int kSendBox = 1122;
constexpr int kSendLabel = 1107;
constexpr int kAdd = 3368;
constexpr int kAddList = 1026;
constexpr int kRemove = 1027;
constexpr int kSaveList = 1028;
constexpr int kSendList = 1024;
constexpr int kSendFile = 1025;
constexpr int kHelp = 1038;
constexpr int32_t kHelpContext = 555;

constexpr uint16_t kStrFileLists = 416;
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrLoadList = 569;
constexpr uint16_t kStrSaveList = 570;
constexpr uint16_t kStrCannotFind = 849;
constexpr uint16_t kStrListNotRead = 9430;
constexpr uint16_t kStrListNotWritten = 9431;

// The controls of the template, for enabling them by where they lie.
constexpr int kControls[] = {kNameEdit,  kFileList, kFolderList, kTypeBox, kPlaceBox, kProtocolBox,
                             kSendLabel, kSendBox,  kAdd,        kAddList, kRemove,   kSaveList,
                             kSendList,  kSendFile, IDOK,        IDCANCEL, kHelp};
// The controls of browsing, idle while CIS B+ is chosen (its host names the files).
constexpr int kFileControls[] = {kFileList, kFolderList, kTypeBox, kPlaceBox, kNameEdit};
// The buttons that act on the list; idle while it is empty.
constexpr int kListButtons[] = {kSendList, kRemove, kSaveList};

bool IsBatch(int16_t protocol) {
    return protocol >= kProtoYmodem && protocol <= kProtoKermit;
}

bool Contains(const int* begin, const int* end, int id) {
    return std::find(begin, end, id) != end;
}

std::string FolderOfSetting(std::string dir) {
    if (dir.empty())
        return {};
    if (dir.front() != '/')
        dir = hostfs::JoinPath(StartDir(), dir);
    return hostfs::DirectoryExists(dir) ? dir : std::string();
}

} // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TFileSendDialog, TFileChooserDialog)
    EV_MESSAGE(WM_DROPFILES, EvDropFiles),
    EV_COMMAND(kAdd, AddTypedFile),
    EV_COMMAND(kRemove, RemoveSelected),
    EV_COMMAND(kAddList, LoadList),
    EV_COMMAND(kSaveList, SaveList),
    EV_CHILD_NOTIFY(kProtocolBox, CBN_SELCHANGE, ProtocolChanged),
    EV_COMMAND(kSendList, SendListNow),
    EV_COMMAND(kSendFile, SendOneFile),
    EV_CHILD_NOTIFY(kNameEdit, EN_CHANGE, UpdateDefaultButton),
END_RESPONSE_TABLE;
// clang-format on

TFileSendDialog::TFileSendDialog(TWindow* parent, TData& data, std::vector<std::string>& sendList,
                                 int16_t* protocol)
    : TFileChooserDialog(parent, 112, data, nullptr, kHelpContext), sendList_(sendList),
      protocol_(protocol) {
    nameEdit_ = new TEdit(this, kNameEdit);
    nameEdit_->DisableTransfer();
    sendBox_ = new TListBox(this, kSendBox);
    protocolBox_ = new TComboBox(this, kProtocolBox);
}

std::vector<std::string> TFileSendDialog::Places() const {
    std::vector<std::string> places;
    if (const char* home = std::getenv("HOME"); home && *home)
        places.push_back(home);
    // The folders as the settings name them, when they exist (the upload makes none).
    for (const std::string& dir : {FolderOfSetting(FieldString(Settings().Config.DownloadDir)),
                                   FolderOfSetting(FieldString(Settings().Config.UploadDir))})
        if (!dir.empty() && std::find(places.begin(), places.end(), dir) == places.end())
            places.push_back(dir);
    places.push_back("/");
    return places;
}

void TFileSendDialog::SetupWindow() {
    TFileChooserDialog::SetupWindow();
    const TRect client = ::GetClientRect(GetHandle());
    fullWidth_ = client.Width();
    fullHeight_ = client.Height();
    shortHeight_ = ::GetChildRect(GetDlgItem(kSendLabel)).top;

    rows_ = OfferedProtocols();
    for (int16_t n : rows_) {
        char name[128];
        GetProtocolDisplayName(name, sizeof name, n);
        protocolBox_->AddString(name);
    }
    protocolBox_->SetSelIndex(OfferedRow(rows_, protocol_ ? *protocol_ : int16_t(kProtoZmodem)));
    setUp_ = true;
    ApplyMode(SelectedProtocol(), true);
}

int16_t TFileSendDialog::SelectedProtocol() const {
    const int row = protocolBox_->GetSelIndex();
    return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)] : int16_t(-1);
}

void TFileSendDialog::ApplyMode(int16_t protocol, bool forced) {
    const bool list = IsBatch(protocol);
    if (list != listMode_ || forced) {
        SetListMode(list);
    } else if ((protocol == kProtoBPlus) != (lastProtocol_ == kProtoBPlus)) {
        EnableControls();
        UpdateDefaultButton();
    }
    lastProtocol_ = protocol;
}

void TFileSendDialog::ProtocolChanged() {
    if (setUp_)
        ApplyMode(SelectedProtocol(), false);
}

void TFileSendDialog::SetListMode(bool on) {
    listMode_ = on;
    const TRect at = ::GetChildRect(GetHandle());
    ::MoveWindow(GetHandle(), at.left, at.top, fullWidth_, on ? fullHeight_ : shortHeight_, true);
    ::ShowWindow(GetDlgItem(kSendList), on ? SW_SHOW : SW_HIDE);
    ::ShowWindow(GetDlgItem(kSendFile), on ? SW_HIDE : SW_SHOW);
    EnableControls();
    ::DragAcceptFiles(GetHandle(), on);
    UpdateDefaultButton();
}

// A control works when it lies inside the window, the choice of protocol leaves it a use
// and, for the list's buttons, the list has files.
void TFileSendDialog::EnableControls() {
    const int height = ::GetClientRect(GetHandle()).Height();
    const bool hostNames = SelectedProtocol() == kProtoBPlus;
    const bool empty = sendList_.empty();
    for (int id : kControls) {
        HWND h = GetDlgItem(id);
        bool on = ::GetChildRect(h).bottom <= height;
        if (hostNames && Contains(std::begin(kFileControls), std::end(kFileControls), id))
            on = false;
        if (empty && Contains(std::begin(kListButtons), std::end(kListButtons), id))
            on = false;
        ::EnableWindow(h, on);
    }
    HWND focus = ::GetFocus();
    if (!focus || !::IsWindowEnabled(focus) || !::IsWindowVisible(focus))
        if (::IsWindowEnabled(GetDlgItem(kNameEdit)))
            nameEdit_->SetFocus();
}

void TFileSendDialog::UpdateDefaultButton() {
    if (!setUp_)
        return;
    const std::string typed = GetDlgItemText(kNameEdit);
    const bool exists = !typed.empty() && hostfs::FileExists(FullPath(typed));
    const int other = listMode_ ? kAdd : kSendFile;
    const int chosen = exists ? other : IDOK;
    for (int id : {int(IDOK), kAdd, kSendFile})
        SendDlgItemMessage(id, BM_SETSTYLE, id == chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 1);
}

std::string TFileSendDialog::FitPath(const std::string& path,
                                     const std::function<bool(const std::string&)>& fits) {
    if (fits(path))
        return path;
    const size_t nameAt = path.rfind('/');
    if (nameAt == std::string::npos || nameAt == 0)
        return path;
    const std::string name = path.substr(nameAt);
    // The folders between the root and the name.
    std::vector<std::string> folders;
    for (size_t at = 1; at < nameAt;) {
        size_t end = path.find('/', at);
        folders.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    std::string text;
    for (size_t first = 1; first <= folders.size(); ++first) {
        text = "/...";
        for (size_t i = first; i < folders.size(); ++i)
            text += "/" + folders[i];
        text += name;
        if (fits(text))
            break;
    }
    return text;
}

void TFileSendDialog::AddOneFile(const std::string& fullPath) {
    if (std::find(sendList_.begin(), sendList_.end(), fullPath) != sendList_.end())
        return;
    // The protocols keep paths in fields of that size: a longer one would name another file.
    if (fullPath.size() >= kProtoPathSize)
        return;
    HWND box = sendBox_->GetHandle();
    const int room = ::GetClientRect(box).Width();
    const std::string text = FitPath(fullPath, [box, room](const std::string& t) {
        return GetControlTextWidth(box, t) <= room;
    });
    sendList_.push_back(fullPath);
    const int index = sendBox_->AddString(text.c_str());
    SendDlgItemMessage(kSendBox, LB_SETSEL, 0, -1);
    SendDlgItemMessage(kSendBox, LB_SETSEL, 1, index);
    if (sendList_.size() == 1)
        EnableControls();
}

bool TFileSendDialog::AddPath(const std::string& name) {
    const std::string full = FullPath(name);
    const std::string pattern = hostfs::FileNamePart(full);
    if (pattern.find_first_of("*?") == std::string::npos) {
        if (!hostfs::FileExists(full))
            return false;
        AddOneFile(full);
        return true;
    }
    const std::string folder = hostfs::DirectoryPart(full);
    std::vector<std::string> names;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string n = it->path().filename().string();
        std::error_code e2;
        // Names starting with '.' are the hidden files here.
        if (n.empty() || n[0] == '.' || !it->is_regular_file(e2))
            continue;
        if (MatchesPatterns(n, pattern))
            names.push_back(n);
    }
    if (names.empty())
        return false;
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        AddOneFile(hostfs::JoinPath(folder, n));
    return true;
}

void TFileSendDialog::CannotFind() {
    ShowMessageBox(this, LoadResString(kStrCannotFind), LoadResString(kStrError),
                   MB_ICONEXCLAMATION);
}

void TFileSendDialog::AddTypedFile() {
    if (!AddPath(GetDlgItemText(kNameEdit)))
        CannotFind();
}

void TFileSendDialog::RemoveSelected() {
    const int count = int(SendDlgItemMessage(kSendBox, LB_GETSELCOUNT));
    if (count <= 0)
        return;
    std::vector<int> selected(static_cast<size_t>(count));
    const int n =
        int(SendDlgItemMessage(kSendBox, LB_GETSELITEMS, WPARAM(count), LPARAM(selected.data())));
    selected.resize(size_t(std::max(n, 0)));
    if (selected.empty())
        return;
    std::sort(selected.begin(), selected.end());
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        if (size_t(*it) < sendList_.size())
            sendList_.erase(sendList_.begin() + *it);
        SendDlgItemMessage(kSendBox, LB_DELETESTRING, WPARAM(*it));
    }
    if (sendList_.empty()) {
        EnableControls();
        return;
    }
    const int next = std::max(selected.front() - 1, 0);
    SendDlgItemMessage(kSendBox, LB_SETSEL, 1, next);
}

LRESULT TFileSendDialog::EvDropFiles(WPARAM drop, LPARAM) {
    const unsigned count = DragQueryFile(HDROP(drop), 0xFFFF, nullptr, 0);
    for (unsigned i = 0; i < count; ++i) {
        char path[kProtoPathSize];
        if (DragQueryFile(HDROP(drop), i, path, sizeof path) == 0)
            continue;
        std::string name = path;
        // A folder stands for every file in it.
        if (hostfs::DirectoryExists(name))
            name = hostfs::JoinPath(name, "*.*");
        AddPath(name);
    }
    DragFinish(HDROP(drop));
    return 0;
}

void TFileSendDialog::SendListNow() {
    if (protocol_)
        *protocol_ = SelectedProtocol();
    CloseWindow(IDOK);
}

void TFileSendDialog::SendOneFile() {
    const int16_t protocol = SelectedProtocol();
    if (protocol_)
        *protocol_ = protocol;
    if (protocol == kProtoBPlus) {
        sendList_.clear();
        CloseWindow(IDOK);
        return;
    }
    const std::string full = FullPath(GetDlgItemText(kNameEdit));
    if (!hostfs::FileExists(full)) {
        CannotFind();
        return;
    }
    sendList_ = {full};
    CloseWindow(IDOK);
}

bool TFileSendDialog::FileNameOk(const std::string& fullPath) {
    if (!listMode_)
        SendOneFile();
    else if (!AddPath(fullPath))
        CannotFind();
    return false;
}

void TFileSendDialog::LoadList() {
    TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_FILEMUSTEXIST,
               LoadResString(kStrFileLists));
    data.InitialDir = StartDir();
    if (ExecDialog(new TBorFileOpenDialog(this, data, LoadResString(kStrLoadList))) != IDOK)
        return;
    std::vector<std::string> names;
    if (!ReadFileList(data.FileName, names)) {
        ShowErrorBox(this, kStrListNotRead, data.FileName);
        return;
    }
    for (const std::string& name : names)
        AddPath(name);
}

void TFileSendDialog::SaveList() {
    TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrFileLists));
    data.InitialDir = StartDir();
    if (ExecDialog(new TBorFileSaveDialog(this, data, LoadResString(kStrSaveList))) != IDOK)
        return;
    if (!WriteFileList(data.FileName, sendList_))
        ShowErrorBox(this, kStrListNotWritten, data.FileName);
}
