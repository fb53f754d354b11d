/*
 * Builds the frame window from constant tables and keeps its bars, caption and stored position in
 * step with the settings and system messages. The constructor creates the bars and attaches the
 * menu help, then SetupWindow applies the visibility settings through the same setters the desktop
 * options use later. Each setter remembers the last state asked for, so a macro bar attached
 * afterwards still gets the right one. Palette messages are passed to the client window, and the
 * destroy handler stores the position.
 */
#include "app/main_frame.h"

#include "app/settings.h"
#include "app/window_position.h"
#include "platform/ui/application.h"

namespace {

// Set by the constructor and cleared in EvDestroy, so MainFrame() can return null again while the
// program is closing.
TMainFrame* gMainFrame = nullptr;

// Every main-menu command with its F1 topic, in menu order.
const TMenuHelpEntry kMenuHelp[] = {
    // File
    {101, 4163},
    {103, 4071},
    {104, 4165},
    {112, 4166},
    {105, 4073},
    {106, 4057},
    {107, 4102},
    {108, 4103},
    {109, 4120},
    {110, 4153},
    {111, 4076},
    // Edit
    {901, 4059},
    {902, 4114},
    {903, 4137},
    {904, 4136},
    {905, 4138},
    {906, 4139},
    {907, 4145},
    {908, 4144},
    {909, 4146},
    {910, 4147},
    // Phonebook
    {201, 4069},
    {202, 4105},
    // Fax
    {301, 4125},
    {302, 4054},
    {303, 4124},
    {304, 4152},
    // Device
    {401, 4150},
    {402, 4087},
    {403, 4095},
    {404, 4056},
    {405, 4170},
    {406, 4089},
    {407, 4130},
    {408, 4053},
    {409, 4053},
    // Terminal
    {501, 4074},
    {505, 4058},
    {510, 4129},
    {502, 4070},
    {503, 4051},
    {504, 4048},
    {506, 4156},
    {508, 4142},
    {509, 4143},
    // Scripts
    {601, 4172},
    {602, 4123},
    {606, 4174},
    {603, 4173},
    {604, 4175},
    {605, 4097},
    // Options
    {701, 4084},
    {702, 4083},
    {703, 4082},
    {711, 4115},
    {704, 4064},
    {705, 4077},
    {706, 4075},
    {707, 4121},
    {708, 4155},
    {709, 4063},
    {710, 4104},
    // Help
    {801, 4176},
    {802, 4177},
    {803, 4178},
    {804, 4179},
    {805, 4008},
    {0xFFFF, 0xFFFF},
};
// 67 commands plus the closing 0xFFFF pair; adding or removing a menu entry means changing this
// number as well.
static_assert(sizeof kMenuHelp / sizeof kMenuHelp[0] == 68);

// The control bar, left to right: bitmap and command; 0 is a separator.
struct TBarButton {
    uint16_t bitmap;
    uint16_t command;
};
const TBarButton kBarButtons[] = {
    {136, 201}, {0, 0}, {137, 101}, {138, 103}, {0, 0},     {120, 508}, {139, 106},
    {140, 109}, {0, 0}, {141, 401}, {142, 402}, {160, 403}, {0, 0},     {143, 601},
};

// Status bar panes 1 to 4: ids and widths in average characters.
struct TPane {
    int id;
    int chars;
};
const TPane kPanes[] = {{101, 13}, {102, 4}, {103, 9}, {104, 5}};

} // namespace

TMainFrame* MainFrame() {
    return gMainFrame;
}

// ---------------------------------------------------------------------------------------

TZevlinControlBar::TZevlinControlBar(TWindow* parent) : TControlBar(parent, 10) {}

// While updates are held off the base class is not called, so its idle work waits until
// SetIdleUpdate(true).
bool TZevlinControlBar::IdleAction(long idleCount) {
    if (!idleUpdate_)
        return false;
    return TControlBar::IdleAction(idleCount);
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TMainFrame, TDecoratedHelpFrame)
    EV_WM_DESTROY,
    EV_WM_PALETTECHANGED,
    EV_WM_QUERYNEWPALETTE,
    EV_WM_SYSCOMMAND,
    EV_COMMAND(110, CmShellToDos),
    EV_COMMAND(111, CmExit),
    EV_COMMAND(401, CmDeviceSelect),
    EV_COMMAND_ENABLE(401, CeSessionIdle),
    EV_COMMAND(701, CmPathOptions),
    EV_COMMAND(702, CmFileOptions),
    EV_COMMAND(703, CmProgramOptions),
    EV_COMMAND(711, CmPhonebookOptions),
    EV_COMMAND(704, CmDeviceOptions),
    EV_COMMAND_ENABLE(704, CeSessionIdle),
    EV_COMMAND(705, CmFaxOptions),
    EV_COMMAND(707, CmProtocolOptions),
    EV_COMMAND(708, CmSoundOptions),
    EV_COMMAND(709, CmDesktopOptions),
    EV_COMMAND(801, CmHelpContents),
    EV_COMMAND(802, CmHelpIndex),
    EV_COMMAND(803, CmHelpOnHelp),
    EV_COMMAND(804, CmCommandOverview),
    EV_COMMAND(805, CmAbout),
END_RESPONSE_TABLE;
// clang-format on

TMainFrame::TMainFrame(const char* title, TWindow* client)
    : TDecoratedHelpFrame(nullptr, title, client, 0) {
    gMainFrame = this;
    // The stored position is read before the style is tested, so that a maximised state found
    // there also reaches nCmdShow. A start minimised without activation keeps its own show mode.
    ReadWindowPosition(*this, "MainWindow", 0, 0, 0, 0);
    if ((Attr.Style & WS_MAXIMIZE) && TApplication::Current() &&
        TApplication::Current()->nCmdShow != SW_SHOWMINNOACTIVE)
        TApplication::Current()->nCmdShow = SW_SHOWMAXIMIZED;
    SetIcon(100);
    AssignMenu(100);
    AssignAccelerators(100);

    controlBar_ = new TZevlinControlBar(this);
    controlBar_->Attr.Id = kControlBarId;
    for (const TBarButton& b : kBarButtons) {
        if (b.bitmap)
            controlBar_->Insert(new TButtonGadget(b.bitmap, b.command));
        else
            controlBar_->Insert(new TSeparatorGadget(6));
    }
    Insert(*controlBar_, Top);

    statusBar_ = new TStatusBar(this, 10);
    statusBar_->Attr.Id = kStatusBarId;
    for (const TPane& p : kPanes)
        statusBar_->Insert(new TTextGadget(p.id, p.chars));
    Insert(*statusBar_, Bottom);

    SetMenuHelpTable(kMenuHelp);
}

const TMenuHelpEntry* TMainFrame::HelpTable() {
    return kMenuHelp;
}

void TMainFrame::GetWindowClass(TWindowClass& wc) {
    TDecoratedHelpFrame::GetWindowClass(wc);
    wc.hasBackground = false;
}

void TMainFrame::SetupWindow() {
    TDecoratedHelpFrame::SetupWindow();
    // The state the frame is built with is "shown"; the settings may say otherwise.
    const TZevlinConfig& c = Settings().Config;
    ShowControlBar(c.ShowToolbar != 0);
    ShowMacroBar(c.ShowMacroBar != 0);
}

// The bar may arrive after the settings were applied, so it takes the state remembered in
// macroBarShown_. Null only clears the pointer.
void TMainFrame::SetMacroBar(TWindow* bar) {
    macroBar_ = bar;
    if (bar) {
        Insert(*bar, Bottom);
        ShowDecoration(*bar, macroBarShown_);
    }
}

void TMainFrame::ShowControlBar(bool show) {
    if (show == controlBarShown_)
        return;
    ShowDecoration(*controlBar_, show);
    controlBarShown_ = show;
}

// Without a macro bar the wish is still recorded, and SetMacroBar applies it later. An unchanged
// state returns early and causes no new layout.
void TMainFrame::ShowMacroBar(bool show) {
    if (show == macroBarShown_)
        return;
    if (macroBar_)
        ShowDecoration(*macroBar_, show);
    macroBarShown_ = show;
}

void TMainFrame::RestoreCaption() {
    if (captionSaved_) {
        SetCaption(savedCaption_.c_str());
        captionSaved_ = false;
    }
}

// The position is written before the base class handles the destruction, while the frame can still
// be asked for it.
void TMainFrame::EvDestroy() {
    WriteWindowPosition(*this, "MainWindow");
    TDecoratedHelpFrame::EvDestroy();
    // A frame constructed later has already replaced the pointer, and destroying this one must not
    // clear it.
    if (gMainFrame == this)
        gMainFrame = nullptr;
}

void TMainFrame::EvPaletteChanged(WPARAM) {
    // Palettes are realised by repainting on a true-colour display: the terminal repaints
    // itself when it is told.
    if (TWindow* c = GetClientWindow())
        c->SendMessage(WM_PALETTECHANGED, 0, 0);
}

LRESULT TMainFrame::EvQueryNewPalette() {
    TWindow* c = GetClientWindow();
    return c ? c->SendMessage(WM_QUERYNEWPALETTE) : 0;
}

// Windows uses the low four bits of the command internally, hence the mask: 0xF032 becomes 0xF030,
// SC_MAXIMIZE. Minimising saves at most 64 characters of the caption. It is put back only when the
// frame leaves the iconic state, so restoring a maximised frame leaves the caption alone.
void TMainFrame::EvSysCommand(UINT cmd, LPARAM) {
    if ((cmd & 0xFFF0) == SC_MINIMIZE) {
        savedCaption_ = GetCaption().substr(0, 64);
        captionSaved_ = true;
    } else if (((cmd & 0xFFF0) == SC_MAXIMIZE || (cmd & 0xFFF0) == SC_RESTORE) && IsIconic() &&
               captionSaved_) {
        RestoreCaption();
    }
}
