/*
 * Shows pictures from one of two sources: a list of files, read a block at a time while the
 * program is idle, or a download whose data is pushed in as it arrives. Both end in the decoder's
 * Write, and the decoder reports back to the client window, which is its output. The client keeps
 * the list, the open file and the slide show's deadline; the frame turns menu and toolbar commands
 * into calls on it. A download that proves unreadable is first cut off from its protocol and then
 * closed through a posted message.
 */
#include "viewers/picture_download_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "app/bor_common_dialogs.h"
#include "app/bor_printer.h"
#include "app/dialog_base.h"
#include "app/res_strings.h"
#include "app/window_position.h"
#include "platform/sys/clock.h"
#include "platform/sys/host_files.h"
#include "platform/ui/gadgets.h"
#include "transfer/transfer_front_end.h"
#include "viewers/picture_file_list.h"

namespace {

constexpr uint16_t kStrAllPictures = 402;
constexpr uint16_t kStrQuestion = 506;
constexpr uint16_t kStrInfo = 510;
constexpr uint16_t kStrGifViewer = 520;
constexpr uint16_t kStrDeleteFile = 818;
constexpr uint16_t kStrNoMoreFiles = 819;
constexpr uint16_t kMenuPicture = 104;
constexpr uint16_t kHelpPictureFrame = 4007;
constexpr const char* kPositionKey = "PictureWindow";

enum : UINT {
    kCmNext = 300,
    kCmPrevious = 400,
    kCmStop = 500,
    kCmDelete = 109,
    kCmFullScreen = 201,
    kCmZoom = 202,
    kCmHelpContents = 101,
    kCmHelpOnHelp = 123,
    kCmExit = 24310,
    kCmCopy = 24323,
    kCmOpen = 24332,
    kCmPrint = 24337,
    kCmPrintSetup = 24338,
};

// One place on the control bar, in order of insertion. The separator before the file buttons is
// filesOnly as well, so a download's bar does not end in a stray gap.
struct TBarButton {
    uint16_t bitmap; // 0: a separator
    UINT command;
    bool filesOnly;
};
constexpr TBarButton kButtons[] = {
    {131, kCmOpen, true},        {128, kCmPrint, false}, {0, 0, false},
    {127, kCmCopy, false},       {0, 0, false},          {129, kCmZoom, false},
    {130, kCmFullScreen, false}, {0, 0, true},           {132, kCmNext, true},
    {133, kCmPrevious, true},    {134, kCmStop, true},
};

std::string Upper(std::string s) {
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char above 127 may have.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return s;
}

} // namespace

// --- The client ------------------------------------------------------------------------

TPictureDownloadClient::TPictureDownloadClient(TWindow* parent, const std::string& downloadName)
    : TPictureWindow(parent), fileMode_(downloadName.empty()), downloadName_(downloadName) {
    // Set in both modes; DropFiles itself turns files away while fileMode_ is off.
    Attr.ExStyle |= WS_EX_ACCEPTFILES;
    if (!fileMode_)
        decoder_ = MakePictureDecoder(downloadName_, *this);
}

TPictureDownloadClient::~TPictureDownloadClient() {
    CloseFile();
}

void TPictureDownloadClient::SetupWindow() {
    TPictureWindow::SetupWindow();
    // A list given before the window was made is already on its first file.
    if (fileMode_ && index_ < 0)
        SetSlideShow(true);
}

void TPictureDownloadClient::CleanupWindow() {
    // The object may stay with its parent: what the picture holds goes now.
    CloseFile();
    // With no decoder left, Feed drops further data and still answers true, unless the data had
    // already been refused.
    decoder_.reset();
    canvas_.Clear();
    TPictureWindow::CleanupWindow();
}

void TPictureDownloadClient::CloseFile() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
}

void TPictureDownloadClient::SetFileList(std::vector<std::string> files) {
    files_ = std::move(files);
    CloseFile();
    // The slide show moves to index_ + 1, so -1 makes it begin with file 0. The file has to be
    // closed before, because SetSlideShow moves on only when none is open.
    index_ = -1;
    SetSlideShow(true);
}

void TPictureDownloadClient::ShowFile(int index) {
    if (index < 0 || index >= int(files_.size()))
        return;
    CloseFile();
    decoder_.reset();
    index_ = index;
    // file_ is null when the open fails. index_ has moved all the same, so Next, Previous and
    // Delete work from the file that could not be shown.
    file_ = hostfs::OpenFile(files_[size_t(index)], hostfs::TOpenFor::kRead);
    // The decoder takes a block a turn; the file is read in fewer, larger pieces.
    if (file_)
        std::setvbuf(file_, nullptr, _IOFBF, kReadBuffer);
    ResetView();
    decoder_ = MakePictureDecoder(files_[size_t(index)], *this);
    // A deadline left from the previous picture would hold back the reading of this one and then
    // skip it.
    deadline_ = 0;
    if (!HasNext())
        slideShow_ = false;
    // A file that cannot be read is over at once: the slide show goes on.
    if (!file_ && slideShow_) {
        // The tick count is 32-bit and wraps, so the sum can come out as 0, which means no
        // deadline; 1 is used in its place.
        deadline_ = GetTickCount() + kSlideMilliseconds;
        if (deadline_ == 0)
            deadline_ = 1;
    }
}

// Switching on while a file is still being read only sets the flag, and IdleAction moves on after
// that file. With no file open the next one is shown at once. Switching off cancels the pause but
// lets the current file finish.
void TPictureDownloadClient::SetSlideShow(bool on) {
    slideShow_ = on;
    if (!on) {
        deadline_ = 0;
        return;
    }
    if (!file_ && HasNext())
        ShowFile(index_ + 1);
}

// Takes the current file off the list without touching the disk; true while files remain.
bool TPictureDownloadClient::ForgetCurrentFile() {
    if (index_ < 0 || index_ >= int(files_.size()))
        return !files_.empty();
    CloseFile();
    files_.erase(files_.begin() + index_);
    if (files_.empty()) {
        index_ = -1;
        return false;
    }
    // After the erase, index_ already names the file that followed. Of three files, dropping index
    // 1 shows the former third one; dropping index 2 gives min(2, 1) and shows the one before it.
    ShowFile(std::min(index_, int(files_.size()) - 1));
    return true;
}

// With an empty list this is what makes CeDelete disable the Delete command.
void TPictureDownloadClient::ForgetDownload() {
    fileMode_ = false;
}

// False means the data is no picture the decoder can read, and the answer stays false from then
// on, as a decoder must not be fed after it has refused. An empty block, or one that comes without
// a decoder, counts as accepted.
bool TPictureDownloadClient::Feed(const uint8_t* data, size_t count) {
    if (refused_)
        return false;
    if (!decoder_ || count == 0)
        return true;
    if (!decoder_->Write(data, count)) {
        refused_ = true;
        return false;
    }
    return true;
}

// Reads at most one block a call, so that messages are handled in between, and answers true while
// a file is open.
bool TPictureDownloadClient::IdleAction(long idleCount) {
    const bool more = TPictureWindow::IdleAction(idleCount);
    if (Tracking())
        return more;
    const uint32_t now = GetTickCount();
    // The signed difference stays right when the tick count wraps: with now 0xFFFFFFF0 and
    // deadline 5 it is -21, still waiting, where a plain comparison would call the time over.
    if (deadline_ && int32_t(now - deadline_) >= 0) {
        deadline_ = 0;
        if (HasNext())
            ShowFile(index_ + 1);
    }
    if (!deadline_ && file_) {
        uint8_t block[kIdleBlock];
        const size_t n = std::fread(block, 1, sizeof block, file_);
        // The end of the file, a read error and a refusal by the decoder all end the file in the
        // same way.
        if (n == 0 || !decoder_ || !decoder_->Write(block, n)) {
            CloseFile();
            if (slideShow_ && HasNext()) {
                // The pause runs from the end of the reading, so a large file stays in view as
                // long as a small one.
                deadline_ = GetTickCount() + kSlideMilliseconds;
                if (deadline_ == 0)
                    deadline_ = 1;
            }
        }
    }
    return more || file_ != nullptr;
}

// A listed file goes before the download's name; the result is empty when there is neither.
std::string TPictureDownloadClient::GetFileName() {
    if (index_ >= 0 && index_ < int(files_.size()))
        return files_[size_t(index_)];
    return downloadName_;
}

void TPictureDownloadClient::SetStatusText(const std::string& text) {
    if (!Parent())
        return;
    const std::string name = Upper(hostfs::FileNamePart(GetFileName()));
    if (name.empty()) {
        if (!text.empty())
            Parent()->SetCaption(text.c_str());
        return;
    }
    // For cat.gif and the text 50% the caption is CAT.GIF (50%).
    const std::string caption = text.empty() ? name : name + " (" + text + ")";
    Parent()->SetCaption(caption.c_str());
}

void TPictureDownloadClient::DropFiles(const std::vector<std::string>& paths) {
    // A picture still arriving keeps the view.
    if (!fileMode_)
        return;
    SetFileList(paths);
}

// --- The frame -------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TPictureDownloadWindow, TDecoratedHelpFrame)
    EV_WM_DESTROY,
    EV_COMMAND(kCmOpen, CmOpen),
    EV_COMMAND(kCmDelete, CmDelete),
    EV_COMMAND_ENABLE(kCmDelete, CeDelete),
    EV_COMMAND(kCmPrint, CmPrint),
    EV_COMMAND_ENABLE(kCmPrint, CePicture),
    EV_COMMAND(kCmPrintSetup, CmPrintSetup),
    EV_COMMAND(kCmExit, CmExit),
    EV_COMMAND(kCmCopy, CmCopy),
    EV_COMMAND_ENABLE(kCmCopy, CePicture),
    EV_COMMAND(kCmZoom, CmZoom),
    EV_COMMAND_ENABLE(kCmZoom, CeZoom),
    EV_COMMAND(kCmFullScreen, CmFullScreen),
    EV_COMMAND(kCmNext, CmNext),
    EV_COMMAND_ENABLE(kCmNext, CeNext),
    EV_COMMAND(kCmPrevious, CmPrevious),
    EV_COMMAND_ENABLE(kCmPrevious, CePrevious),
    EV_COMMAND(kCmStop, CmStop),
    EV_COMMAND_ENABLE(kCmStop, CeStop),
    EV_COMMAND(kCmHelpContents, CmHelpContents),
    EV_COMMAND(kCmHelpOnHelp, CmHelpOnHelp),
END_RESPONSE_TABLE;
// clang-format on

TPictureDownloadWindow::TPictureDownloadWindow(TWindow* parent, const char* title,
                                               const char* downloadName)
    : TDecoratedHelpFrame(parent, title ? title : LoadResString(kStrGifViewer),
                          new TPictureDownloadClient(nullptr, downloadName ? downloadName : ""),
                          kHelpPictureFrame),
      download_(downloadName != nullptr) {
    // The cast holds because the client passed to the base above is of this type.
    client_ = static_cast<TPictureDownloadClient*>(GetClientWindow());
    ReadWindowPosition(*this, kPositionKey, 0, 0, 0, 0);
    AssignMenu(kMenuPicture);
    AssignAccelerators(kMenuPicture);
    bar_ = new TControlBar(this);
    for (const TBarButton& b : kButtons) {
        if (b.filesOnly && download_)
            continue;
        if (b.bitmap)
            bar_->Insert(new TButtonGadget(b.bitmap, b.command));
        else
            bar_->Insert(new TSeparatorGadget(6));
    }
    Insert(*bar_, Top);
}

TPictureDownloadWindow::~TPictureDownloadWindow() = default;

void TPictureDownloadWindow::SetupWindow() {
    TDecoratedHelpFrame::SetupWindow();
    // The toolbar leaves out its Open button for a download too.
    if (download_)
        RemoveMenuItem(kCmOpen);
}

void TPictureDownloadWindow::EvDestroy() {
    closing_ = true; // a viewer closed during its download is not made again by the next block
    // Written before the base handles the message, while the window still has its place.
    WriteWindowPosition(*this, kPositionKey);
    TDecoratedHelpFrame::EvDestroy();
}

void TPictureDownloadWindow::OpenPictureFiles(const std::string& text) {
    OpenPictureFileList(PictureFilesFromText(text));
}

void TPictureDownloadWindow::OpenPictureFileList(std::vector<std::string> paths) {
    client_->SetFileList(std::move(paths));
}

void TPictureDownloadWindow::FeedPictureData(const uint8_t* data, size_t count) {
    if (closing_)
        return;
    // The window is made by the first block, so a transfer that delivers no data opens none.
    if (!IsCreated()) {
        Create();
        Show(SW_SHOWNORMAL);
    }
    if (client_->Feed(data, count))
        return;
    // Not a picture we can read: nobody feeds the viewer any more, and it closes from the
    // message loop, after the caller is done with it.
    closing_ = true;
    // The feeder is cut off first, so that it holds no pointer to a window about to go.
    DetachFeeder();
    PostMessage(WM_CLOSE);
}

void TPictureDownloadWindow::EndPictureData() {
    client_->EndOfData();
}

namespace {

// The Open dialog for pictures: the chosen paths, empty on Cancel.
std::vector<std::string> ChoosePictureFiles(TWindow* parent, const std::string& current) {
    TOpenSaveDialog::TData data(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                LoadResString(kStrAllPictures));
    if (hostfs::EqualsIgnoringCase(hostfs::ExtensionPart(current), "bmp"))
        data.FilterIndex = 2;
    const std::string folder = hostfs::DirectoryPart(current);
    data.InitialDir = folder.empty() ? DownloadFolder() : folder;
    if (ExecDialog(new TBorFileOpenDialog(parent, data, nullptr, 119)) != IDOK)
        return {};
    // The list of names may be empty although a file was chosen; the single name then stands in
    // for it.
    std::vector<std::string> files = data.FileNames;
    if (files.empty() && !data.FileName.empty())
        files.push_back(data.FileName);
    return files;
}

} // namespace

void TPictureDownloadWindow::CmOpen() {
    std::vector<std::string> files = ChoosePictureFiles(this, client_->GetFileName());
    if (!files.empty())
        OpenPictureFileList(std::move(files));
}

namespace {

// A viewer of files, shown: the new window is where the user works next, so its keys (F2,
// the end of full screen) go to the picture.
TPictureDownloadWindow* NewFileViewer(TWindow* parent) {
    // Without a download name the client is in file mode and waits for a list.
    auto* viewer = new TPictureDownloadWindow(parent, nullptr, nullptr);
    viewer->Create();
    viewer->Show(SW_SHOWNORMAL);
    viewer->Client().SetFocus();
    return viewer;
}

} // namespace

TPictureDownloadWindow* ViewPictureFiles(TWindow* parent) {
    // Asked before any window is made, so Cancel leaves no empty viewer behind.
    std::vector<std::string> files = ChoosePictureFiles(parent, std::string());
    if (files.empty())
        return nullptr;
    TPictureDownloadWindow* viewer = NewFileViewer(parent);
    viewer->OpenPictureFileList(std::move(files));
    return viewer;
}

namespace {

// A viewer fed by a protocol, where each side knows the other. If the viewer goes first or refuses
// the data, it has the protocol unlink it; if the picture is finished first, it just forgets the
// protocol.
class TReceivedPictureWindow : public TPictureDownloadWindow {
public:
    TReceivedPictureWindow(TWindow* parent, const std::string& fileName,
                           TAbstractProtocol& protocol)
        : TPictureDownloadWindow(parent, nullptr, fileName.c_str()), protocol_(&protocol) {}
    // Called here because in the base destructor the virtual call would no longer reach this
    // class's override.
    ~TReceivedPictureWindow() override { DetachFeeder(); }
    void FinishPicture() override {
        // Dropped before the base runs, so that nothing it sets off, even the closing of the
        // window, calls back into the protocol.
        protocol_ = nullptr;
        TPictureDownloadWindow::FinishPicture();
    }

protected:
    void DetachFeeder() override {
        if (protocol_)
            protocol_->UnlinkPictureView();
        // A second call, such as the destructor's after a refusal, then does nothing.
        protocol_ = nullptr;
    }

private:
    TAbstractProtocol* protocol_;
};

} // namespace

TPictureFeed* MakeReceivedPictureView(void* parent, const std::string& fileName,
                                      TAbstractProtocol& protocol) {
    // The cast from void* adjusts nothing, so the caller must have passed a pointer that was a
    // TWindow* when it became void*.
    return new TReceivedPictureWindow(static_cast<TWindow*>(parent), fileName, protocol);
}

// Here the window comes before the files, so it opens even when the text names none.
TPictureDownloadWindow* OpenPictureViewer(TWindow* parent, const std::string& selection) {
    TPictureDownloadWindow* viewer = NewFileViewer(parent);
    viewer->OpenPictureFiles(selection);
    return viewer;
}

void TPictureDownloadWindow::CmDelete() {
    const std::string name = client_->GetFileName();
    if (name.empty())
        return;
    char text[1100];
    // A very long name is cut to fit the buffer; the removal below uses the whole name.
    std::snprintf(text, sizeof text, LoadResString(kStrDeleteFile), name.c_str());
    if (ShowMessageBox(this, text, LoadResString(kStrQuestion), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    // Windows does not normally delete a file that the C library still holds open.
    client_->CloseFile();
    std::remove(name.c_str());
    // No list means a received picture: it stays in view, and only the Delete command goes.
    if (client_->Files().empty()) {
        client_->ForgetDownload();
        return;
    }
    // Shows the neighbouring file, or reports that none is left, and then the viewer closes.
    if (!client_->ForgetCurrentFile()) {
        ShowMessageBox(this, LoadResString(kStrNoMoreFiles), LoadResString(kStrInfo), MB_OK);
        CloseWindow();
    }
}

void TPictureDownloadWindow::CmPrint() {
    client_->Print(GetCaption().c_str());
}

void TPictureDownloadWindow::CmPrintSetup() {
    if (Printer())
        Printer()->Setup(this);
}

void TPictureDownloadWindow::CmExit() {
    CloseWindow();
}

void TPictureDownloadWindow::CmCopy() {
    client_->CopyToClipboard();
}

void TPictureDownloadWindow::CmZoom() {
    client_->ToggleZoom();
}

void TPictureDownloadWindow::CmFullScreen() {
    client_->FullScreen();
}

void TPictureDownloadWindow::CmNext() {
    // ShowFile clears the deadline but leaves the slide show on, so it continues from the picture
    // chosen here.
    if (client_->HasNext())
        client_->ShowFile(client_->Index() + 1);
}

void TPictureDownloadWindow::CmPrevious() {
    if (client_->HasPrevious())
        client_->ShowFile(client_->Index() - 1);
}

void TPictureDownloadWindow::CmStop() {
    client_->SetSlideShow(!client_->SlideShow());
}

void TPictureDownloadWindow::CmHelpContents() {
    ShowHelp(HELP_CONTENTS, 0);
}

void TPictureDownloadWindow::CmHelpOnHelp() {
    ShowHelp(HELP_HELPONHELP, 0);
}

// Disabled while a download is arriving, when file mode is off and the list is empty.
void TPictureDownloadWindow::CeDelete(TCommandEnabler& ce) {
    ce.Enable(client_->FileMode() || !client_->Files().empty());
}

void TPictureDownloadWindow::CePicture(TCommandEnabler& ce) {
    ce.Enable(client_->HasPicture());
}

void TPictureDownloadWindow::CeZoom(TCommandEnabler& ce) {
    ce.Enable(true);
    ce.SetCheck(client_->ZoomMode() ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
}

void TPictureDownloadWindow::CeNext(TCommandEnabler& ce) {
    ce.Enable(client_->HasNext());
}

void TPictureDownloadWindow::CePrevious(TCommandEnabler& ce) {
    ce.Enable(client_->HasPrevious());
}

void TPictureDownloadWindow::CeStop(TCommandEnabler& ce) {
    ce.Enable(client_->HasNext());
    // The mark stands for stopped, so it is the reverse of SlideShow().
    ce.SetCheck(client_->SlideShow() ? TCommandEnabler::Unchecked : TCommandEnabler::Checked);
}
