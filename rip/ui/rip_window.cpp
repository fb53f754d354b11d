/*
 * Shows the RIP emulation's picture inside the terminal window and links the two in both
 * directions. Mouse and focus events go to the emulation; the emulation calls back for repaints,
 * dialogs, transfers and the caret. The emulation may end before this window, so after
 * construction it is reached through Emulation(), which gives null once it is gone. Dialogs hold
 * the terminal session while they are up.
 */
#include "rip/ui/rip_window.h"

#include "rip/rip_ui_host_faces.h"

#include <algorithm>
#include <cstring>

#include "app/res_strings.h"
#include "app/settings.h"
#include "app/sound_events.h"
#include "phonebook/phone_book.h"
#include "phonebook/phone_entry.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/win_defs.h"
#include "platform/ui/window_scroll_bar.h"
#include "rip/rip_bmp.h"
#include "rip/ui/rip_define_dialog.h"
#include "rip/ui/rip_pick_dialog.h"
#include "terminal/emulation_factory.h"
#include "terminal/main_window.h"
#include "terminal/quicklearn.h"
#include "transfer/transfer_front_end.h"

namespace rip {

namespace {

constexpr uint16_t kStrError = 502;

// Holds the pump while a dialog of a received command is up, and lets it go as it was.
class THeldPump {
public:
    // The earlier state is read before the hold is set. If SetHold had already held the terminal,
    // it is still held after the dialog.
    explicit THeldPump(TSession& session) : session_(session), was_(session.TerminalHeld()) {
        session_.SetTerminalHeld(true);
    }
    ~THeldPump() { session_.SetTerminalHeld(was_); }

private:
    TSession& session_;
    bool was_;
};

} // namespace

namespace {

std::string GlobalIconFolder() {
    const char* global = Settings().Config.RipIconDir;
    // The setting is a fixed-size array; strnlen stops at its end even if no terminator fits.
    return std::string(global, strnlen(global, sizeof Settings().Config.RipIconDir));
}

// The phonebook entry of the current connection, when there is one.
bool ConnectionEntry(TPhoneEntry& entry) {
    TPhoneBook* book = ProgramPhoneBook();
    // The order matters: the book is checked before it is used, and the index before it is looked
    // up. On false, entry is not to be relied on.
    return book && CurrentEntry() >= 0 && book->GetEntry(CurrentEntry(), entry);
}

} // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TRipWindow, TIndexImageWindow)
    EV_MESSAGE(WM_SETFOCUS, EvFocus),
    EV_MESSAGE(WM_KILLFOCUS, EvBlur),
    EV_MESSAGE(WM_SIZE, EvSize),
    EV_MESSAGE(WM_QUERYNEWPALETTE, EvPalette),
    EV_MESSAGE(WM_PALETTECHANGED, EvPalette),
END_RESPONSE_TABLE;
// clang-format on

TRipWindow::TRipWindow(TMainWindow& main, TRipEmulation& emulation)
    : TIndexImageWindow(&main), main_(main), emulation_(&emulation), alive_(emulation.AliveToken()),
      icons_(GlobalIconFolder(), ProgramFontEngine()), trap_(&main) {
    // The emulation now holds pointers to this window and to its icons_ member, which the
    // destructor has to take back.
    emulation.SetEnvironment(this);
    emulation.SetIconStore(&icons_);
    SetImage(emulation.Picture().Pixels().data(), kPictureWidth, kPictureHeight);
    SetColourTable(ColourTable());
}

TRipWindow::~TRipWindow() {
    if (PaletteHost())
        PaletteHost()->RemovePaletteWindow(this);
    // Skipped when the emulation went first: there is nothing left to unhook, and emulation_ would
    // point to a dead object.
    if (TRipEmulation* e = Emulation()) {
        e->SetEnvironment(nullptr);
        e->SetIconStore(nullptr);
    }
}

void TRipWindow::SetupWindow() {
    TIndexImageWindow::SetupWindow();
    if (PaletteHost())
        PaletteHost()->AddPaletteWindow(this);
}

TRipEmulation* TRipWindow::Emulation() const {
    // emulation_ is never cleared, so the pointer alone says nothing. The weak token expires with
    // the emulation and is the test to use.
    return alive_.expired() ? nullptr : emulation_;
}

std::vector<uint32_t> TRipWindow::ColourTable() const {
    const TRipEmulation* e = Emulation();
    if (!e)
        return {};
    const auto table = e->Picture().ColourTable();
    return {table.begin(), table.end()};
}

std::string TRipWindow::IconFolder() {
    TPhoneEntry entry{};
    // An entry with an empty icon folder falls back to the global one, just like having no
    // connection entry.
    if (ConnectionEntry(entry) && entry.RIPICONDIR[0])
        return std::string(entry.RIPICONDIR, strnlen(entry.RIPICONDIR, sizeof entry.RIPICONDIR));
    return GlobalIconFolder();
}

std::string TRipWindow::ConnectionKey() {
    TPhoneEntry entry{};
    // Without a phonebook entry the key is empty, so such connections all share the same one.
    if (!ConnectionEntry(entry))
        return {};
    return std::string(entry.SYSTEMNAME, strnlen(entry.SYSTEMNAME, sizeof entry.SYSTEMNAME));
}

void TRipWindow::StartTransfer(bool upload, int protocol, const std::string& path) {
    if (upload)
        ::StartUpload(int16_t(protocol), {path});
    else
        ::StartDownload(int16_t(protocol), path);
}

void TRipWindow::ShowError(uint16_t stringId) {
    main_.Session().Notify({LoadResString(stringId), LoadResString(kStrError), MB_ICONEXCLAMATION});
}

bool TRipWindow::AskValue(const std::string& question, std::string& answer, int width,
                          bool emptyAllowed) {
    // The dialog belongs to the terminal window: this window may be retired meanwhile.
    THeldPump held(main_.Session());
    return RunRipDefineDialog(&main_, question, answer, width, emptyAllowed);
}

int TRipWindow::AskPick(const std::string& question, const std::vector<std::string>& labels,
                        bool noCancel) {
    // Held, and given the terminal window as parent, for the same reasons as in AskValue.
    THeldPump held(main_.Session());
    return RunRipPickDialog(&main_, question, labels, noCancel);
}

void TRipWindow::PointerPosition(int& x, int& y) {
    // The base class name must be spelled out, because the two-argument override hides its
    // PointerPosition().
    const TPoint p = TIndexImageWindow::PointerPosition();
    x = p.x;
    y = p.y;
}

void TRipWindow::PlaySoundEvent(int event) {
    ::PlaySoundEvent(event, SND_ASYNC);
}

void TRipWindow::RecordClick(int x, int y) {
    if (auto& recorder = QuicklearnRecorder()) {
        recorder->WriteWaitFor();
        recorder->WriteLine("MOUSECLICK %d, %d", x, y);
    }
}

void TRipWindow::SetHold(bool held) {
    main_.Session().SetTerminalHeld(held);
}

void TRipWindow::ShowCaret(bool shown, int x, int y, int w, int h) {
    // The size becomes a far corner: x 8 and w 8 give a right edge of 16.
    SetBlock(shown, TRect(x, y, x + w, y + h));
}

void TRipWindow::PictureChanged() {
    TRipEmulation* e = Emulation();
    if (!e)
        return;
    // This is the area the drawing code reported through MarkDirty. Characters still waiting in a
    // TRipTextWindow run are not part of it until they are flushed.
    const TRipRect r = e->Canvas().TakeDirty();
    if (!r.Empty())
        RepaintImage(r.left, r.top, r.right, r.bottom);
}

void TRipWindow::PaletteChanged() {
    SetColourTable(ColourTable());
}

bool TRipWindow::TrapScreen(const TRipCanvas& canvas, const char* fileName) {
    const char* configured = Settings().Config.ScreenTrapFile;
    return TrapRipScreen(
        canvas, fileName,
        std::string(configured, strnlen(configured, sizeof Settings().Config.ScreenTrapFile)),
        trap_);
}

void TRipWindow::PutPictureOnClipboard(const TRipCanvas& canvas) {
    // The canvas holds palette indices, so they are turned into 32-bit colours before they go to
    // the clipboard.
    const std::vector<uint32_t> rgb = RipPictureRgb(canvas);
    SetClipboardPixels(rgb.data(), kPictureWidth, kPictureHeight);
}

void TRipWindow::ButtonDown(TPoint p) {
    if (TRipEmulation* e = Emulation())
        e->ButtonDown(p.x, p.y);
}

void TRipWindow::ButtonMove(TPoint p) {
    if (TRipEmulation* e = Emulation())
        e->ButtonMove(p.x, p.y);
}

void TRipWindow::ButtonUp(TPoint p) {
    if (TRipEmulation* e = Emulation())
        e->ButtonUp(p.x, p.y);
}

LRESULT TRipWindow::EvFocus(WPARAM, LPARAM) {
    if (PaletteHost())
        PaletteHost()->ActivatePaletteWindow(this);
    if (TRipEmulation* e = Emulation())
        e->SetFocus(true);
    return 0;
}

LRESULT TRipWindow::EvBlur(WPARAM, LPARAM) {
    if (TRipEmulation* e = Emulation())
        e->SetFocus(false);
    return 0;
}

LRESULT TRipWindow::EvPalette(WPARAM, LPARAM) {
    // The colour table again and a whole repaint.
    PaletteChanged();
    // For WM_QUERYNEWPALETTE a nonzero result tells Windows that the window has realized its
    // palette.
    return 1;
}

LRESULT TRipWindow::EvSize(WPARAM, LPARAM) {
    const TRect client = GetClientRect();
    // The range is the part of the picture that does not fit: a client 600 wide leaves 40 of 640,
    // and one of 640 or more leaves 0.
    if (TWindowScrollBar* h = main_.HorzScrollBar())
        h->SetRange(0, std::max(kPictureWidth - client.Width(), 0));
    if (TWindowScrollBar* v = main_.VertScrollBar())
        v->SetRange(0, std::max(kPictureHeight - client.Height(), 0));
    SetOrigin(Origin());
    return 0;
}

void TRipWindow::Scroll(bool vertical, int code, int pos) {
    TWindowScrollBar* bar = vertical ? main_.VertScrollBar() : main_.HorzScrollBar();
    if (!bar)
        return;
    const TRect client = GetClientRect();
    // A page is the visible extent, but at least 1 so that paging still moves in a client of no
    // size.
    const int page = std::max(vertical ? client.Height() : client.Width(), 1);
    // One step is 14 pixels down or 8 across, the size of an 8 x 14 text cell.
    const int line = vertical ? 14 : 8;
    int at = bar->GetPosition();
    switch (code) {
    case SB_LINEUP:
        at -= line;
        break;
    case SB_LINEDOWN:
        at += line;
        break;
    case SB_PAGEUP:
        at -= page;
        break;
    case SB_PAGEDOWN:
        at += page;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        // pos counts only for the thumb codes; the other codes work from the bar's own position.
        at = pos;
        break;
    default:
        // Other codes, such as SB_ENDSCROLL, change nothing.
        return;
    }
    bar->SetPosition(at);
    const TPoint o = Origin();
    // The position is read back from the bar instead of taken from at, so the picture follows what
    // the bar accepted. With a client 200 high the range ends at 150, yet a page down from 100
    // asks for 300.
    SetOrigin(vertical ? TPoint(o.x, bar->GetPosition()) : TPoint(bar->GetPosition(), o.y));
}

TWindow* MakeRipPictureView(TMainWindow& main, TEmulation& emulation, TSize& size) {
    auto* rip = dynamic_cast<TRipEmulation*>(&emulation);
    size = TSize(kPictureWidth, kPictureHeight);
    // Null for any other emulation, although size is set in both cases; the caller must check the
    // pointer.
    return rip ? new TRipWindow(main, *rip) : nullptr;
}

void InstallRipTerminal() {
    // The TrueType stand-ins (and the fallback of a stroke font that did not load) draw
    // through the window layer's text.
    static TRipUiHostFaces faces;
    // The address is kept for later drawing, which is why faces is static and outlives this call.
    SetRipHostFaces(&faces);
    InstallRipEmulation();
    TMainWindow::SetPictureViewMaker(&MakeRipPictureView);
}

} // namespace rip
