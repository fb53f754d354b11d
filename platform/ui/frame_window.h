// Frames: a top-level window with a client window, a menu from the resources and
// accelerators; the decorated frame adds tool bars and status bars laid out around the
// client; the MDI frame's client holds child windows.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window.h"

class QMenu;
class QMenuBar;
class QAction;
class QVBoxLayout;
class QMdiArea;

class TFrameWindow : public TWindow {
public:
    TFrameWindow(TWindow* parent, const char* title, TWindow* client = nullptr);
    ~TFrameWindow() override;

    TWindow* GetClientWindow() const { return client_; }
    // Replaces the client; the old one is returned to the caller.
    TWindow* SetClientWindow(TWindow* client);

    // Menu and accelerators from the resources.
    bool AssignMenu(uint16_t menuId);
    bool AssignAccelerators(uint16_t acceleratorId);
    void SetIcon(uint16_t iconId);
    // The menu item of a command, nullptr when the menu has none (for tests and updates).
    QAction* MenuItem(UINT id) const;
    std::vector<UINT> MenuCommandIds() const;
    // Takes the command's item out of the menu.
    void RemoveMenuItem(UINT id);
    QMenuBar* MenuBar() const { return menuBar_; }

    // Runs command enabling for every menu item (done at idle time and before a popup opens).
    void UpdateMenuItems();

    // Full screen: the frame leaves the window manager's frame and puts its menu (and
    // decorations) away, so that its client covers the screen; off brings them back.
    // (Window managers keep a window's title on the screen: moving the frame beyond the
    // corner does not do it.)
    virtual void SetFullScreen(bool on);
    bool IsFullScreen() const { return fullScreen_; }

    bool Create() override;
    const char* GetClassName() override { return "TFrameWindow"; }
    bool IdleAction(long idleCount) override;
    bool CanClose() override;
    // Menu commands go to the focus window (or the client) and each parent up to the
    // frame, then the frame's own table, then the application's.
    LRESULT EvCommand(UINT id, HWND hWndCtl, uint16_t notifyCode) override;
    // Command enablers take the same road; nobody answering leaves the command enabled
    // exactly when some window on that road (or the application) handles the command.
    void EvCommandEnable(TCommandEnabler& ce) override;
    void Destroy(int retVal = 0) override;

protected:
    QWidget* CreateHost(QWidget* parentWidget) override;
    // The window where command routing starts: the focus window when it lies inside the
    // client, else the client.
    TWindow* CommandTarget() const;
    TWindow* cachedTarget_ = nullptr; // the command target while the menu items are asked
    bool targetCached_ = false;
    static constexpr uint32_t kIdleMenuInterval = 250;
    uint32_t lastMenuUpdate_ = 0;
    // Offers the enabler to the windows from the target up to (not including) the frame;
    // true when one of them handled it.
    bool RouteEnableToClient(TCommandEnabler& ce);
    // Whether a command handler for id exists between the target and the frame, in the
    // frame or in the application object.
    bool CommandHandlerExists(UINT id) const;
    // Where the client (and decorations) go.
    QVBoxLayout* Layout() const { return layout_; }
    virtual void PlaceClient();
    void AfterChildrenCreated() override;

    TWindow* client_ = nullptr;

private:
    void BuildMenu(uint16_t menuId);
    void OnMenuHovered(QAction* a);
    void OnMenuEnterIdle();
    QMenuBar* menuBar_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    bool fullScreen_ = false;
    TRect normalPlace_; // the host's place (its inside) before full screen
    uint16_t menuId_ = 0;
    uint16_t iconId_ = 0;
    uint16_t acceleratorId_ = 0;
    std::map<UINT, QAction*> actions_;
};

class TDecoratedFrame : public TFrameWindow {
public:
    enum TLocation { Top, Bottom };
    TDecoratedFrame(TWindow* parent, const char* title, TWindow* client = nullptr);
    // Adds a decoration (control bar, status bar) around the client.
    void Insert(TWindow& decoration, TLocation where);
    // Shows or hides a decoration and lays the frame out again.
    void ShowDecoration(TWindow& decoration, bool show);
    void SetFullScreen(bool on) override;
    const char* GetClassName() override { return "TDecoratedFrame"; }
    bool Create() override;

protected:
    void PlaceClient() override;

private:
    struct Decoration {
        TWindow* window;
        TLocation where;
        bool shownBeforeFullScreen = false;
    };
    std::vector<Decoration> decorations_;
};

// The client of an MDI frame: its children are the MDI child windows.
class TMDIClient : public TWindow {
public:
    TMDIClient();
    const char* GetClassName() override { return "TMDIClient"; }
    // Adds a created child window as an MDI child. A child that closes minimised is only
    // minimised by its Close command. Its Attr position and size place it, when given.
    void AddChild(TWindow& child, bool closeMinimizes = false);
    QMdiArea* Area() const;
    // The MDI child's outer rectangle in the client (its normal place while minimised),
    // and whether it is minimised.
    TRect ChildRect(const TWindow& child) const;
    bool ChildMinimized(const TWindow& child) const;
    // Asks the MDI child to close, as its system menu's Close does.
    void CloseChild(TWindow& child);
    void TileChildren();
    void CascadeChildren();
    // Minimised children in a row along the bottom.
    void ArrangeIcons();

protected:
    QWidget* CreateHost(QWidget* parentWidget) override;
};

class TDecoratedMDIFrame : public TDecoratedFrame {
public:
    TDecoratedMDIFrame(const char* title, uint16_t menuId, TMDIClient& client);
    TMDIClient* GetMDIClient() const { return static_cast<TMDIClient*>(client_); }
    const char* GetClassName() override { return "TDecoratedMDIFrame"; }
};
