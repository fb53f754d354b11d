/*
 * Builds top-level frames on Qt widgets and carries commands between Qt's actions and the windows'
 * message tables. A triggered action sends WM_COMMAND to the frame, which looks for a handler from
 * the command target upward, then in its own table, then in the application's; enabling of menu
 * items follows the same road. Menu, icon and accelerator ids given before the host widget exists
 * are kept and applied during creation. The decorated frame lays its bars out around the client,
 * and the MDI client wraps its children in Qt sub windows.
 */
#include "platform/ui/frame_window.h"

#include "platform/sys/clock.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

#include "platform/sys/resources.h"
#include "platform/ui/application.h"
#include "platform/ui/host_widget.h"

namespace {

// Qt's key of a virtual key, for accelerators.
int QtKeyOfVirtualKey(uint16_t vk) {
    // Letters and digits run in sequence in both key sets, so an offset is enough: 'C' gives Key_A
    // + 2, which is Key_C.
    if (vk >= 'A' && vk <= 'Z')
        return Qt::Key_A + (vk - 'A');
    if (vk >= '0' && vk <= '9')
        return Qt::Key_0 + (vk - '0');
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + (vk - VK_F1);
    switch (vk) {
    case VK_INSERT:
        return Qt::Key_Insert;
    case VK_DELETE:
        return Qt::Key_Delete;
    case VK_HOME:
        return Qt::Key_Home;
    case VK_END:
        return Qt::Key_End;
    case VK_PRIOR:
        return Qt::Key_PageUp;
    case VK_NEXT:
        return Qt::Key_PageDown;
    case VK_LEFT:
        return Qt::Key_Left;
    case VK_RIGHT:
        return Qt::Key_Right;
    case VK_UP:
        return Qt::Key_Up;
    case VK_DOWN:
        return Qt::Key_Down;
    case VK_RETURN:
        return Qt::Key_Return;
    case VK_ESCAPE:
        return Qt::Key_Escape;
    case VK_TAB:
        return Qt::Key_Tab;
    case VK_BACK:
        return Qt::Key_Backspace;
    case VK_SPACE:
        return Qt::Key_Space;
    default:
        // 0 means the key has no counterpart here; AssignAccelerators skips such an entry.
        return 0;
    }
}

// Watches a popup of the frame's menu for F1: the frame then sees the menu's idle
// message with F1 down, as the window system sends it while a menu is open.
class TMenuKeyWatch : public QObject {
public:
    explicit TMenuKeyWatch(TFrameWindow* frame, QObject* parent) : QObject(parent), frame_(frame) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
            // The key is marked down before the message goes out, because a handler may ask for
            // its state. Returning true keeps the press from the popup itself, while the release
            // is recorded and passed on.
            RecordKeyState(VK_F1, true);
            frame_->SendMessage(WM_ENTERIDLE, MSGF_MENU, 0);
            return true;
        }
        if (e->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1)
            RecordKeyState(VK_F1, false);
        return false;
    }

private:
    TFrameWindow* frame_;
};

} // namespace

TFrameWindow::TFrameWindow(TWindow* parent, const char* title, TWindow* client)
    : TWindow(parent, title) {
    Attr.Style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    // No host exists yet, so this records the client and makes it a child; its widget is placed
    // later, from AfterChildrenCreated.
    SetClientWindow(client);
}

TFrameWindow::~TFrameWindow() = default;

TWindow* TFrameWindow::SetClientWindow(TWindow* client) {
    TWindow* old = client_;
    client_ = client;
    if (client_) {
        // The client becomes a visible child whatever style it was built with; the other style
        // bits stay.
        client_->Attr.Style = (client_->Attr.Style & ~WS_POPUP) | WS_CHILD | WS_VISIBLE;
        if (client_->Parent() != this)
            client_->SetParent(this);
        if (IsCreated()) {
            // A client handed to a frame that is already on the screen has missed the frame's
            // creation, so it is created here before it can be placed.
            if (!client_->IsCreated())
                client_->Create();
            PlaceClient();
        }
    }
    return old;
}

QWidget* TFrameWindow::CreateHost(QWidget*) {
    // A frame is a top-level window of its own, whoever owns it: a dialog modal to its owner
    // leaves it working (the owner's windows below it keep their lifetimes).
    QWidget* h = TWindow::CreateHost(nullptr);
    if (!h->isWindow())
        h->setWindowFlag(Qt::Window, true);
    // PlaceClient and BuildMenu take a null layout_ as the sign that there is no host yet. With no
    // margins and no spacing the client reaches the edges of the frame.
    layout_ = new QVBoxLayout(h);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    return h;
}

void TFrameWindow::AfterChildrenCreated() {
    // An id of 0 means none was assigned. This is where a menu or icon chosen before creation
    // takes effect.
    if (menuId_)
        BuildMenu(menuId_);
    if (iconId_)
        SetIcon(iconId_);
    PlaceClient();
}

bool TFrameWindow::Create() {
    if (!TWindow::Create())
        return false;
    // The accelerators come last because they attach to the menu's actions where a command has
    // one.
    if (acceleratorId_)
        AssignAccelerators(acceleratorId_);
    return true;
}

void TFrameWindow::PlaceClient() {
    // A widget already in the layout is left alone, so repeated calls do not add it twice. Stretch
    // 1 gives the client the room that is left over.
    if (layout_ && client_ && client_->HostWidget() && layout_->indexOf(client_->HostWidget()) < 0)
        layout_->addWidget(client_->HostWidget(), 1);
}

bool TFrameWindow::AssignMenu(uint16_t menuId) {
    // An unknown id returns false and leaves the current menu as it is.
    if (!FindResMenu(menuId))
        return false;
    menuId_ = menuId;
    if (HostWidget())
        BuildMenu(menuId);
    return true;
}

void TFrameWindow::BuildMenu(uint16_t menuId) {
    const TResMenu* menu = FindResMenu(menuId);
    if (!menu || !layout_)
        return;
    // Deleting the bar also deletes its popups, their actions and the key watch, so the map must
    // be emptied with it or it would hold dead pointers.
    delete menuBar_;
    actions_.clear();
    menuBar_ = new QMenuBar(layout_->parentWidget());
    // Keeps the bar inside the window rather than in a desktop's global menu, so SetFullScreen can
    // hide it like any other widget.
    menuBar_->setNativeMenuBar(false);
    layout_->setMenuBar(menuBar_);
    std::vector<QMenu*> stack; // popup of each level
    auto* watch = new TMenuKeyWatch(this, menuBar_);
    // Who had the keys when the menu opened: they go back there when it closes, also after
    // a message box that ran while it was open.
    auto keys = std::make_shared<QPointer<QWidget>>();
    for (uint16_t i = 0; i < menu->count; ++i) {
        const TResMenuItem& it = menu->items[i];
        // Cuts the stack back to the item's level, so that its last entry is the popup the item
        // belongs in. With File at level 0 and Open at level 1, Open finds File in stack[0]; the
        // next popup at level 0 empties the stack and goes on the bar. Commands and separators at
        // level 0 have no popup to go in and are left out.
        stack.resize(it.level);
        QMenu* parentMenu = it.level ? stack[it.level - 1] : nullptr;
        const QString text = AnsiToQString(it.text ? it.text : "");
        if (it.kind == RES_MENU_POPUP) {
            QMenu* m = parentMenu ? parentMenu->addMenu(text) : menuBar_->addMenu(text);
            m->installEventFilter(watch);
            // A submenu opens while another popup is active, so the widget noted for the first
            // popup is kept. The QPointer becomes null if that widget is deleted in the meantime.
            // The items are brought up to date here, before the popup is drawn.
            QObject::connect(m, &QMenu::aboutToShow, [this, keys] {
                if (!QApplication::activePopupWidget())
                    *keys = QApplication::focusWidget();
                UpdateMenuItems();
            });
            QObject::connect(m, &QMenu::hovered, [this](QAction* a) { OnMenuHovered(a); });
            // The signal comes before the popup is gone, so the check waits for the next turn of
            // the event loop. With menuBar_ as its context the call is dropped if the bar is
            // destroyed first.
            QObject::connect(m, &QMenu::aboutToHide, [this, keys] {
                // The menu closes when no popup of it is left open.
                QTimer::singleShot(0, menuBar_, [this, keys] {
                    if (QApplication::activePopupWidget())
                        return;
                    // Flags of 0xFFFF with a null menu handle are how WM_MENUSELECT reports a
                    // closed menu.
                    SendMessage(WM_MENUSELECT, 0, MAKELPARAM(0xFFFF, 0));
                    if (HostWidget())
                        RestoreFocus(*keys, HostWidget());
                    *keys = nullptr;
                });
            });
            stack.push_back(m);
        } else if (it.kind == RES_MENU_SEPARATOR) {
            if (parentMenu)
                parentMenu->addSeparator();
        } else if (parentMenu) {
            QAction* a = parentMenu->addAction(text);
            // OnMenuHovered reads the id back from here.
            a->setData(int(it.id));
            // The resource flags give the starting state; UpdateMenuItems adjusts it from then on.
            if (it.flags & RES_MF_GRAYED)
                a->setEnabled(false);
            if (it.flags & RES_MF_CHECKED) {
                a->setCheckable(true);
                a->setChecked(true);
            }
            const UINT id = it.id;
            QObject::connect(a, &QAction::triggered, [this, id] {
                SendMessage(WM_COMMAND, WPARAM(id), MakeCommandLParam(nullptr, 0));
            });
            // The map holds one action for an id: a later item with the same id takes the earlier
            // one's place.
            actions_[id] = a;
        }
    }
}

// Reports the highlighted item as WM_MENUSELECT. A popup or separator sends id 0 with the flag for
// its kind, and a greyed command sends its id with MF_HILITE and MF_GRAYED. The high word of the
// last argument is 1 here and 0 when the menu has closed.
void TFrameWindow::OnMenuHovered(QAction* a) {
    uint16_t flags = MF_HILITE;
    UINT id = 0;
    if (a->menu())
        flags |= MF_POPUP;
    else if (a->isSeparator())
        flags |= MF_SEPARATOR;
    else
        id = UINT(a->data().toInt());
    if (!a->isEnabled())
        flags |= MF_GRAYED;
    SendMessage(WM_MENUSELECT, WPARAM(id), MAKELPARAM(flags, 1));
}

bool TFrameWindow::AssignAccelerators(uint16_t acceleratorId) {
    const TResAccelTable* t = FindResAccelerators(acceleratorId);
    if (!t)
        return false;
    acceleratorId_ = acceleratorId;
    // Without a host there is nothing to attach keys to; the id is kept, and Create calls this
    // again.
    if (!HostWidget())
        return true;
    for (uint16_t i = 0; i < t->count; ++i) {
        const TResAccel& a = t->entries[i];
        int key = (a.flags & RES_FVIRTKEY) ? QtKeyOfVirtualKey(a.key) : 0;
        // A character entry below 32 is a control code: 3 becomes Key_A + 2 with Ctrl, which is
        // Ctrl+C. Other character entries leave key at 0 and are skipped.
        if (!(a.flags & RES_FVIRTKEY) && a.key < 32)
            key = Qt::Key_A + (a.key - 1), key |= Qt::CTRL; // "^C" style
        if (!key)
            continue;
        if (a.flags & RES_FSHIFT)
            key |= Qt::SHIFT;
        if (a.flags & RES_FCONTROL)
            key |= Qt::CTRL;
        if (a.flags & RES_FALT)
            key |= Qt::ALT;
        // A command in the menu carries the shortcut on its own action, so greying the item also
        // turns the key off. A command without an item gets an action of its own on the host
        // widget.
        QAction* act = MenuItem(a.id);
        if (!act) {
            act = new QAction(HostWidget());
            HostWidget()->addAction(act);
            const UINT id = a.id;
            QObject::connect(act, &QAction::triggered, [this, id] {
                // Windows uses notify code 1 for an accelerator and 0 for a menu choice. A key
                // attached to a menu item triggers that item's action and so sends 0.
                SendMessage(WM_COMMAND, WPARAM(id), MakeCommandLParam(nullptr, 1));
            });
        }
        act->setShortcut(QKeySequence(key));
        act->setShortcutContext(Qt::WindowShortcut);
    }
    return true;
}

void TFrameWindow::SetIcon(uint16_t iconId) {
    iconId_ = iconId;
    if (!HostWidget())
        return;
    const TResImage* img = FindResIcon(iconId);
    QPixmap pm;
    // An icon that is not found or does not load leaves the window's present icon in place.
    if (img && pm.loadFromData(img->data, img->size))
        HostWidget()->setWindowIcon(QIcon(pm));
}

QAction* TFrameWindow::MenuItem(UINT id) const {
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void TFrameWindow::RemoveMenuItem(UINT id) {
    auto it = actions_.find(id);
    if (it == actions_.end())
        return;
    QAction* a = it->second;
    // The entry leaves the map before the action dies, so that UpdateMenuItems does not meet a
    // deleted action.
    actions_.erase(it);
    delete a; // leaves every menu that shows it
}

std::vector<UINT> TFrameWindow::MenuCommandIds() const {
    std::vector<UINT> ids;
    for (auto& [id, a] : actions_)
        ids.push_back(id);
    return ids;
}

void TFrameWindow::UpdateMenuItems() {
    // The focus does not move while the items are asked: the target is found once.
    cachedTarget_ = CommandTarget();
    // From here to the end of the loop CommandTarget returns the stored window. The flag must be
    // cleared afterwards, since the focus may move between rounds and commands would go to the old
    // target.
    targetCached_ = true;
    for (auto& [id, a] : actions_) {
        TCommandEnabler ce(id, this);
        EvCommandEnable(ce);
        // Only what changed is told to the menu.
        if (a->isEnabled() != ce.Enabled())
            a->setEnabled(ce.Enabled());
        // A negative Check says nothing about a mark, so the item keeps its state and is not made
        // checkable.
        if (ce.Check() >= 0) {
            const bool checked = ce.Check() == TCommandEnabler::Checked;
            if (!a->isCheckable())
                a->setCheckable(true);
            if (a->isChecked() != checked)
                a->setChecked(checked);
        }
        if (ce.HasText()) {
            const QString text = AnsiToQString(ce.Text());
            if (a->text() != text)
                a->setText(text);
        }
    }
    targetCached_ = false;
}

bool TFrameWindow::IdleAction(long idleCount) {
    // A popup asks its items again as it opens; at idle time four rounds a second keep the
    // rest current without the session's 20 ms timer asking every item fifty times a second.
    if (idleCount == 0 && GetTickCount() - lastMenuUpdate_ >= kIdleMenuInterval) {
        // The time is taken before the items are asked, so the 250 ms count from the start of a
        // round, however long the handlers take.
        lastMenuUpdate_ = GetTickCount();
        UpdateMenuItems();
    }
    return TWindow::IdleAction(idleCount);
}

bool TFrameWindow::CanClose() {
    return TWindow::CanClose();
}

void TFrameWindow::Destroy(int retVal) {
    // Read before the base class takes the window down, so that destroying a main window that was
    // never created posts no quit message.
    const bool wasCreated = IsCreated();
    TWindow::Destroy(retVal);
    // These hang on the host widget. With layout_ null, PlaceClient and BuildMenu do nothing until
    // CreateHost makes a new one.
    menuBar_ = nullptr;
    layout_ = nullptr;
    actions_.clear();
    TApplication* app = GetApplication();
    if (wasCreated && app && app->GetMainWindow() == this)
        PostQuitMessage(0);
}

TWindow* TFrameWindow::CommandTarget() const {
    if (targetCached_)
        return cachedTarget_;
    TWindow* focus = TWindow::FromWidget(QApplication::focusWidget());
    // Focus outside the client, as in a tool bar, does not draw commands away from the client.
    // Without a client the result is null, and the routing loops go straight past.
    if (focus && client_ && client_->IsSelfOrDescendant(focus))
        return focus;
    return client_;
}

LRESULT TFrameWindow::EvCommand(UINT id, HWND hWndCtl, uint16_t notify) {
    // A control's notification carries its handle and skips the client's side; menu items and
    // accelerators pass null and take the whole road.
    if (!hWndCtl) {
        // The nearest window with a matching entry gets the command, and its result is final: the
        // search does not go on to the parents.
        for (TWindow* w = CommandTarget(); w && w != this; w = w->Parent())
            if (w->FindEntry(WM_COMMAND, id, notify))
                return w->EvCommand(id, hWndCtl, notify);
    }
    if (FindEntry(WM_COMMAND, id, notify))
        return TWindow::EvCommand(id, hWndCtl, notify);
    if (TApplication* app = GetApplication()) {
        if (const TResponseEntry* e = app->FindEntry(WM_COMMAND, id, notify)) {
            // The application is not reached through EvCommand here, so the message is put
            // together again and handed to its table entry directly.
            TMessage m{WM_COMMAND, WPARAM(id), MakeCommandLParam(hWndCtl, notify), 0};
            return e->dispatch(app, m);
        }
    }
    // Reached when no table on the road has an entry; the base class then has the last word.
    return TWindow::EvCommand(id, hWndCtl, notify);
}

bool TFrameWindow::RouteEnableToClient(TCommandEnabler& ce) {
    for (TWindow* w = CommandTarget(); w && w != this; w = w->Parent()) {
        if (w->HasEnableHandler(ce.GetId())) {
            w->EvCommandEnable(ce);
            // Unlike a command, an enabler goes on to the next parent when a handler leaves it
            // unhandled.
            if (ce.GetHandled())
                return true;
        }
    }
    return false;
}

// Searches the same places as EvCommand. The two must stay in step, or an item could be enabled
// with nobody to carry out its command.
bool TFrameWindow::CommandHandlerExists(UINT id) const {
    for (TWindow* w = CommandTarget(); w && w != this; w = w->Parent())
        if (w->HasCommandHandler(id))
            return true;
    if (HasCommandHandler(id))
        return true;
    TApplication* app = GetApplication();
    return app && app->HasCommandHandler(id);
}

void TFrameWindow::EvCommandEnable(TCommandEnabler& ce) {
    // UpdateMenuItems makes its enablers with this frame as the receiver, so they are offered to
    // the client's side first. Once a window there has handled one, neither the frame nor the
    // application is asked.
    if (ce.IsReceiver(this) && RouteEnableToClient(ce))
        return;
    TWindow::EvCommandEnable(ce);
    if (ce.GetHandled())
        return;
    if (TApplication* app = GetApplication()) {
        if (const TResponseEntry* e = app->FindEntry(WM_COMMAND_ENABLE, ce.GetId(), kAnyNotify)) {
            TMessage m{WM_COMMAND_ENABLE, WPARAM(ce.GetId()), LPARAM(&ce), 0};
            e->dispatch(app, m);
            if (ce.GetHandled())
                return;
        }
    }
    ce.Enable(CommandHandlerExists(ce.GetId()));
}

void TFrameWindow::SetFullScreen(bool on) {
    QWidget* w = HostWidget();
    // Asking for the present state again does nothing; a second "on" would otherwise store the
    // full-screen geometry as the normal place.
    if (!w || on == fullScreen_)
        return;
    fullScreen_ = on;
    if (menuBar_)
        menuBar_->setVisible(!on);
    if (on) {
        const QRect g = w->geometry();
        // Right and bottom are stored one past the last pixel, unlike QRect::right(): left 10 and
        // width 100 give 110, and 110 - 10 gives the width back.
        normalPlace_ = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        w->showFullScreen();
    } else {
        w->showNormal();
        // Where it was: the window manager frames it there again.
        w->setGeometry(normalPlace_.left, normalPlace_.top, normalPlace_.Width(),
                       normalPlace_.Height());
    }
}

// ---------------------------------------------------------------------------------------

TDecoratedFrame::TDecoratedFrame(TWindow* parent, const char* title, TWindow* client)
    : TFrameWindow(parent, title, client) {}

void TDecoratedFrame::Insert(TWindow& decoration, TLocation where) {
    decoration.Attr.Style |= WS_CHILD;
    if (decoration.Parent() != this)
        decoration.SetParent(this);
    // The list keeps a plain pointer, so the decoration must live as long as the frame uses it.
    // The order of insertion decides its place in the layout.
    decorations_.push_back({&decoration, where});
    if (IsCreated()) {
        if (!decoration.IsCreated())
            decoration.Create();
        PlaceClient();
    }
}

bool TDecoratedFrame::Create() {
    return TFrameWindow::Create();
}

// Rebuilds the layout from empty on each call, so a new decoration finds its place among those
// already there. The menu bar is not one of the layout's items and stays.
void TDecoratedFrame::PlaceClient() {
    QVBoxLayout* l = Layout();
    if (!l)
        return;
    // Top decorations in insertion order, then the client, then the bottom ones, each
    // later one nearer the client.
    // The items go; their widgets stay.
    while (l->count())
        delete l->takeAt(0);
    // A decoration that does not size itself (a plain window) gets the height it asked for.
    for (auto& d : decorations_)
        if (QWidget* h = d.window->HostWidget(); h && d.window->Attr.H > 0 &&
                                                 h->minimumHeight() == 0 &&
                                                 h->maximumHeight() == QWIDGETSIZE_MAX)
            h->setFixedHeight(d.window->Attr.H);
    for (auto& d : decorations_)
        if (d.where == Top && d.window->HostWidget())
            l->addWidget(d.window->HostWidget(), 0);
    if (client_ && client_->HostWidget())
        l->addWidget(client_->HostWidget(), 1);
    // Walked backwards: with A and then B inserted at the bottom, B is added first, next to the
    // client, and A ends at the frame's lower edge.
    for (auto it = decorations_.rbegin(); it != decorations_.rend(); ++it)
        if (it->where == Bottom && it->window->HostWidget())
            l->addWidget(it->window->HostWidget(), 0);
}

void TDecoratedFrame::SetFullScreen(bool on) {
    // A second "on" would find the decorations already hidden and note them as hidden, and "off"
    // would not bring them back.
    if (on == IsFullScreen())
        return;
    for (Decoration& d : decorations_) {
        QWidget* h = d.window->HostWidget();
        if (!h)
            continue;
        if (on) {
            // isVisibleTo asks whether the bar would show if the frame did, so a frame that is
            // itself hidden does not make its bars count as hidden.
            d.shownBeforeFullScreen = h->isVisibleTo(HostWidget());
            h->setVisible(false);
        } else {
            h->setVisible(d.shownBeforeFullScreen);
        }
    }
    TFrameWindow::SetFullScreen(on);
    // Lays out at once, without waiting for the next layout event.
    if (Layout())
        Layout()->activate();
}

void TDecoratedFrame::ShowDecoration(TWindow& decoration, bool show) {
    // Acts on the widget alone, so a call before the decoration is created has no effect.
    if (decoration.HostWidget())
        decoration.HostWidget()->setVisible(show);
    if (Layout())
        Layout()->activate();
}

// ---------------------------------------------------------------------------------------

TMDIClient::TMDIClient() : TWindow(nullptr) {}

QWidget* TMDIClient::CreateHost(QWidget* parentWidget) {
    auto* area = new QMdiArea(parentWidget);
    area->setBackground(QBrush(ToQColor(GetSysColor(COLOR_BTNSHADOW))));
    return area;
}

QMdiArea* TMDIClient::Area() const {
    // Null until the host exists; the methods that use the area test for it.
    return qobject_cast<QMdiArea*>(HostWidget());
}

namespace {

// Keeps an MDI child's normal place (Qt has none for a minimised child widget) and, when
// asked, turns its Close into minimising.
class TMdiChildWatch : public QObject {
public:
    TMdiChildWatch(QMdiSubWindow* sub, bool closeMinimizes)
        : QObject(sub), closeMinimizes_(closeMinimizes) {}
    // The place is kept as a property of the sub window, where ChildRect can read it without
    // finding the watch.
    static void Remember(QMdiSubWindow* w) { w->setProperty(kNormal, w->geometry()); }
    static constexpr const char* kNormal = "zvNormalGeometry";

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QMdiSubWindow*>(o);
        if (!w)
            return false;
        // Moves and resizes while minimised or maximised are not stored, so the property keeps the
        // last normal rectangle.
        if ((e->type() == QEvent::Move || e->type() == QEvent::Resize) && !w->isMinimized() &&
            !w->isMaximized())
            Remember(w);
        if (e->type() != QEvent::Close || !closeMinimizes_)
            return false;
        // Returning true keeps the Close event from the sub window, so the child is minimised and
        // stays alive.
        e->ignore();
        w->showMinimized();
        return true;
    }

private:
    bool closeMinimizes_;
};

// Climbs from the child's widget to the sub window that wraps it; null when the child has no
// widget or is not in an MDI area.
QMdiSubWindow* SubWindowOf(const TWindow& child) {
    QWidget* h = child.HostWidget();
    for (QWidget* w = h ? h->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* s = qobject_cast<QMdiSubWindow*>(w))
            return s;
    return nullptr;
}

} // namespace

void TMDIClient::AddChild(TWindow& child, bool closeMinimizes) {
    QMdiArea* a = Area();
    if (!a || !child.HostWidget())
        return;
    // The area wraps the child's widget in a new sub window, which is why the child must have been
    // created before.
    QMdiSubWindow* sub = a->addSubWindow(child.HostWidget());
    // The frame's own icon on the child's caption, or none: not the toolkit's emblem.
    QIcon icon = a->window()->windowIcon();
    if (icon.isNull()) {
        QPixmap blank(16, 16);
        blank.fill(Qt::transparent);
        icon = QIcon(blank);
    }
    sub->setWindowIcon(icon);
    auto* watch = new TMdiChildWatch(sub, closeMinimizes);
    sub->installEventFilter(watch);
    sub->show();
    // After show, which would size it to its contents' hint.
    const TWindowAttr& at = child.Attr;
    // Position and size apply together or not at all: a default X or W, or a size that is not
    // positive, leaves the placing to Qt.
    if (at.X != CW_USEDEFAULT && at.W != CW_USEDEFAULT && at.W > 0 && at.H > 0)
        sub->setGeometry(at.X, at.Y, at.W, at.H);
    // Stored once by hand, so that ChildRect has a rectangle even for a child that has not been
    // moved since.
    TMdiChildWatch::Remember(sub);
}

TRect TMDIClient::ChildRect(const TWindow& child) const {
    QMdiSubWindow* s = SubWindowOf(child);
    if (!s)
        return {};
    QRect g = s->geometry();
    // A minimised or maximised sub window reports its present geometry, so the stored normal place
    // is used instead.
    if (s->isMinimized() || s->isMaximized())
        g = s->property(TMdiChildWatch::kNormal).toRect();
    return {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

bool TMDIClient::ChildMinimized(const TWindow& child) const {
    QMdiSubWindow* s = SubWindowOf(child);
    return s && s->isMinimized();
}

void TMDIClient::CloseChild(TWindow& child) {
    // This goes through the Close event, so a child added with closeMinimizes is minimised here
    // too.
    if (QMdiSubWindow* s = SubWindowOf(child))
        s->close();
}

void TMDIClient::TileChildren() {
    if (QMdiArea* a = Area())
        a->tileSubWindows();
}

void TMDIClient::CascadeChildren() {
    if (QMdiArea* a = Area())
        a->cascadeSubWindows();
}

void TMDIClient::ArrangeIcons() {
    QMdiArea* a = Area();
    if (!a)
        return;
    // Goes from left to right in the order of the area's list: two icons 160 wide land at x 0 and
    // 160, with their lower edges on the bottom of the viewport.
    int x = 0;
    for (QMdiSubWindow* s : a->subWindowList())
        if (s->isMinimized()) {
            s->move(x, a->viewport()->height() - s->height());
            x += s->width();
        }
}

// GetMDIClient casts client_ back to TMDIClient without a check, so a later SetClientWindow on
// this frame must pass a TMDIClient as well.
TDecoratedMDIFrame::TDecoratedMDIFrame(const char* title, uint16_t menuId, TMDIClient& client)
    : TDecoratedFrame(nullptr, title, &client) {
    // There is no host yet, so a known id is just kept, and the menu is built during creation.
    AssignMenu(menuId);
}
