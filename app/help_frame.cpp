/*
 * Connects menus and commands with help topics and decides which commands are enabled.
 * WM_MENUSELECT records the highlighted item, and WM_ENTERIDLE later looks it up in the help table
 * if F1 is down, so the two messages work together through the recorded id. Both frames forward
 * these messages to a TMenuHelp of their own.
 */
#include "app/help_frame.h"

#include "app/dialog_base.h"
#include "platform/ui/application.h"

void TMenuHelp::MenuSelect(UINT item, UINT flags, UINT menu) {
    // This pair of values means that the menu has closed; the recorded item is then reset to 0,
    // which stands for none.
    const bool closing = flags == 0xFFFF && menu == 0;
    // Pop-ups, separators and column breaks have no help; nor do the system's own items.
    if (closing || (flags & 0x0870) || (item > 32001 && item < 32011))
        current_ = 0;
    else
        current_ = uint16_t(item);
}

int TMenuHelp::TopicForF1(WPARAM source) const {
    // GetKeyState returns a negative value while the key is down, so zero or more means that F1 is
    // up.
    if (source != MSGF_MENU || !current_ || GetKeyState(VK_F1) >= 0 || !table_)
        return -1;
    // The walk has no other limit than the 0xFFFF entry, so a table must end with it. The first
    // entry with the id wins.
    for (const TMenuHelpEntry* e = table_; e->id != 0xFFFF; ++e)
        if (e->id == current_)
            return e->helpContext;
    return -1;
}

void TMenuHelp::EnterIdle(WPARAM source) const {
    const int topic = TopicForF1(source);
    if (topic >= 0)
        ShowHelp(HELP_CONTEXT, uint32_t(topic));
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TDecoratedHelpFrame, TDecoratedFrame)
    EV_WM_MENUSELECT,
    EV_WM_ENTERIDLE,
    EV_COMMAND(998, CmHelp),
END_RESPONSE_TABLE;
// clang-format on

TDecoratedHelpFrame::TDecoratedHelpFrame(TWindow* parent, const char* title, TWindow* client,
                                         uint16_t helpContext)
    : TDecoratedFrame(parent, title, client), helpContext_(helpContext) {}

void TDecoratedHelpFrame::CmHelp() {
    ShowHelp(HELP_CONTEXT, helpContext_);
}

// The question passes through fixed stages, and the first that answers ends it: a bar with the
// command's id, the client window, this window's own handlers, then the application's. The last
// two stages run only when this frame is the receiver.
void TDecoratedHelpFrame::EvCommandEnable(TCommandEnabler& ce) {
    const UINT id = ce.GetId();
    // A command that names a bar of the frame is checked while the bar shows.
    if (TWindow* child = ChildWithId(int(id)); child && child != GetClientWindow()) {
        const bool visible = child->IsWindowVisible();
        ce.Enable(visible);
        ce.SetCheck(visible ? TCommandEnabler::Checked : TCommandEnabler::Unchecked);
        return;
    }
    const bool toMe = ce.IsReceiver(this);
    if (toMe && RouteEnableToClient(ce))
        return;
    TWindow::EvCommandEnable(ce);
    if (ce.GetHandled() || !toMe)
        return;
    if (TApplication* app = GetApplication()) {
        if (const TResponseEntry* e = app->FindEntry(WM_COMMAND_ENABLE, id, kAnyNotify)) {
            // The message carries a pointer to ce, so the application's handler answers in the
            // same object that is tested afterwards.
            TMessage m{WM_COMMAND_ENABLE, WPARAM(id), LPARAM(&ce), 0};
            e->dispatch(app, m);
            if (ce.GetHandled())
                return;
        }
    }
    // Nobody has answered, so the command is enabled exactly when a handler for it exists.
    ce.Enable(CommandHandlerExists(id));
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TDecoratedMDIHelpFrame, TDecoratedMDIFrame)
    EV_WM_MENUSELECT,
    EV_WM_ENTERIDLE,
    EV_COMMAND(998, CmHelp),
END_RESPONSE_TABLE;
// clang-format on

TDecoratedMDIHelpFrame::TDecoratedMDIHelpFrame(const char* title, uint16_t menuId,
                                               TMDIClient& client, uint16_t helpContext)
    : TDecoratedMDIFrame(title, menuId, client), helpContext_(helpContext) {}

void TDecoratedMDIHelpFrame::CmHelp() {
    ShowHelp(HELP_CONTEXT, helpContext_);
}
