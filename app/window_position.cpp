/*
 * Keeps window placements in the program's ini file. ReadWindowPosition fills a window's Attr from
 * the first source that fits: five stored numbers, the caller's rectangle, the system's own
 * placement for the terminal's frame, or the middle of the screen. WriteWindowPosition stores the
 * same five numbers. The terminal pointer must be set before its frame is looked up.
 */
#include "app/window_position.h"

#include <cstdio>

#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/ui/frame_window.h"

namespace {
TWindow* gTerminal = nullptr;
}

std::string ProgramIniPath() {
    return hostfs::JoinPath(StartDir(), "zvwin.ini");
}

void SetTerminalWindow(TWindow* window) {
    gTerminal = window;
}
TWindow* TerminalWindow() {
    return gTerminal;
}

void ReadWindowPosition(TWindow& window, const char* key, int left, int top, int right,
                        int bottom) {
    char buf[20];
    GetPrivateProfileString("WindowPositions", key, "", buf, sizeof buf, ProgramIniPath().c_str());
    int x, y, w, h, maximised;
    if (std::sscanf(buf, "%d %d %d %d %d", &x, &y, &w, &h, &maximised) == 5) {
        window.Attr.X = x;
        window.Attr.Y = y;
        window.Attr.W = w;
        window.Attr.H = h;
        if (maximised)
            window.Attr.Style |= WS_MAXIMIZE;
        return;
    }
    // An empty or inverted rectangle, such as 0, 0, 0, 0, counts as none given.
    if (left < right && top < bottom) {
        window.Attr.X = left;
        window.Attr.Y = top;
        window.Attr.W = right - left;
        window.Attr.H = bottom - top;
        return;
    }
    auto* frame = dynamic_cast<TFrameWindow*>(&window);
    if (frame && gTerminal && frame->GetClientWindow() == gTerminal)
        return; // the window system's default place
    // Half the screen, centred: 1920 by 1080 gives 480, 270, 960, 540.
    const int sw = GetSystemMetricsScreenWidth(), sh = GetSystemMetricsScreenHeight();
    window.Attr.X = sw / 4;
    window.Attr.Y = sh / 4;
    window.Attr.W = sw / 2;
    window.Attr.H = sh / 2;
}

void WriteWindowPosition(TWindow& window, const char* key) {
    // A window not yet created has no real place, so the stored one stays.
    if (!window.IsCreated())
        return;
    WriteWindowPosition(key, window.GetNormalRect(), window.IsZoomed());
}

void WriteWindowPosition(const char* key, const TRect& r, bool maximised) {
    char value[64];
    std::snprintf(value, sizeof value, "%d %d %d %d %d", r.left, r.top, r.Width(), r.Height(),
                  maximised ? 1 : 0);
    WritePrivateProfileString("WindowPositions", key, value, ProgramIniPath().c_str());
}
