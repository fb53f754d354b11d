// The picture viewer: a frame whose client shows a list of picture files one after the
// other (decoded in idle time, as a slide show), or a picture while a transfer receives it.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/help_frame.h"
#include "transfer/abstract_protocol.h"
#include "viewers/picture_window.h"

class TControlBar;

class TPictureDownloadClient : public TPictureWindow {
public:
    static constexpr size_t kIdleBlock = 1024;
    static constexpr size_t kReadBuffer = 64 * 1024;
    static constexpr uint32_t kSlideMilliseconds = 2000;

    // downloadName empty: file mode.
    TPictureDownloadClient(TWindow* parent, const std::string& downloadName);
    ~TPictureDownloadClient() override;

    // A new list: shown from the first file on as a slide show.
    void SetFileList(std::vector<std::string> files);
    void ShowFile(int index);
    void SetSlideShow(bool on);
    bool SlideShow() const { return slideShow_; }
    bool HasNext() const { return index_ + 1 < int(files_.size()); }
    bool HasPrevious() const { return index_ > 0; }
    int Index() const { return index_; }
    const std::vector<std::string>& Files() const { return files_; }
    // Removes the current file from the list (after it was deleted) and shows the one now
    // at its place; false when the list became empty.
    bool ForgetCurrentFile();
    bool FileMode() const { return fileMode_; }
    // The download has ended.
    void EndOfData() { fileMode_ = true; }
    // A block of the picture being received; false once the decoder refused it.
    bool Feed(const uint8_t* data, size_t count);
    void CloseFile();
    // Whether a file is still being read into the picture.
    bool Reading() const { return file_ != nullptr; }
    void ForgetDownload();

    std::string GetFileName() override;
    void SetStatusText(const std::string& text) override;
    bool IdleAction(long idleCount) override;
    void SetupWindow() override;
    void CleanupWindow() override;
    void DropFiles(const std::vector<std::string>& paths) override;
    const char* GetClassName() override { return "TPictureDownloadClient"; }

private:
    bool fileMode_;
    std::unique_ptr<TAbstractDecoder> decoder_;
    bool refused_ = false;
    std::vector<std::string> files_;
    bool slideShow_ = false;
    uint32_t deadline_ = 0; // 0: none
    int index_ = -1;
    std::FILE* file_ = nullptr;
    std::string downloadName_;
};

class TPictureDownloadWindow : public TDecoratedHelpFrame, public TPictureFeed {
public:
    // title null: "GIF Viewer"; downloadName null: the viewer of files.
    TPictureDownloadWindow(TWindow* parent, const char* title, const char* downloadName);
    ~TPictureDownloadWindow() override;

    // "folder name name ..." or one path with wildcards (menu, macro command, scripts).
    void OpenPictureFiles(const std::string& text);
    // Paths as they are (the Open dialog, dropped files).
    void OpenPictureFileList(std::vector<std::string> paths);
    // A block of the file being received; the frame's window is made on the first one.
    // A picture the decoder refuses closes the viewer once this call has returned.
    void FeedPictureData(const uint8_t* data, size_t count) override;
    void EndPictureData();
    void FinishPicture() override { EndPictureData(); }

    TPictureDownloadClient& Client() const { return *client_; }

    void SetupWindow() override;
    const char* GetClassName() override { return "TPictureDownloadWindow"; }
    void EvDestroy();

    void CmOpen();
    void CmDelete();
    void CmPrint();
    void CmPrintSetup();
    void CmExit();
    void CmCopy();
    void CmZoom();
    void CmFullScreen();
    void CmNext();
    void CmPrevious();
    void CmStop();
    void CmHelpContents();
    void CmHelpOnHelp();
    void CeDelete(TCommandEnabler& ce);
    void CePicture(TCommandEnabler& ce);
    void CeZoom(TCommandEnabler& ce);
    void CeNext(TCommandEnabler& ce);
    void CePrevious(TCommandEnabler& ce);
    void CeStop(TCommandEnabler& ce);

protected:
    // The picture was refused: whoever feeds the viewer must stop now (the transfer goes
    // on without it); the viewer closes after the feeding call.
    virtual void DetachFeeder() {}

private:
    TPictureDownloadClient* client_;
    TControlBar* bar_;
    bool download_;
    bool closing_ = false;

    DECLARE_RESPONSE_TABLE(TPictureDownloadWindow);
};

// The live view of a picture a transfer receives (the transfers' picture view factory):
// parent is a TWindow. The view lets the protocol go when it closes first or refuses the
// picture; the protocol's end lets the view go.
TPictureFeed* MakeReceivedPictureView(void* parent, const std::string& fileName,
                                      TAbstractProtocol& protocol);
// The main menu's View GIF File: the Open dialog for picture files, then a new viewer
// showing the chosen ones (nothing on Cancel).
TPictureDownloadWindow* ViewPictureFiles(TWindow* parent);
// A new viewer, made and shown, given a selection text (macro command, script VIEWGIF).
TPictureDownloadWindow* OpenPictureViewer(TWindow* parent, const std::string& selection);
