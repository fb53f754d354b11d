// The lock lights of the keyboard as the X server keeps them.
#include <QGuiApplication>

#include "platform/ui/host_widget.h"

#ifdef ZV_HAVE_X11
#include <QtGui/qguiapplication_platform.h>
// After the host's headers: the X headers define names the host uses.
#include <X11/XKBlib.h>
#endif

bool HostLockKeyState(int vk, bool& on) {
#ifdef ZV_HAVE_X11
    if (!qApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return false;
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    const char* name =
        vk == VK_NUMLOCK ? "Num Lock" : (vk == VK_CAPITAL ? "Caps Lock" : "Scroll Lock");
    Bool state = False;
    if (!XkbGetNamedIndicator(display, XInternAtom(display, name, False), nullptr, &state, nullptr,
                              nullptr))
        return false;
    on = state;
    return true;
#else
    (void)vk;
    (void)on;
    return false;
#endif
}
