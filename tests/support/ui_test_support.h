// Driving windows in tests as a person would: keys, clicks, letting the loop settle, and
// pictures of what a window shows.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/window.h"

class TApplication;
class TFrameWindow;

// A menu item of a frame: enabled, checked, text.
bool MenuItemEnabled(TFrameWindow& frame, UINT id);
bool MenuItemChecked(TFrameWindow& frame, UINT id);
std::string MenuItemText(TFrameWindow& frame, UINT id);
// Highlights the menu item in its popup (as the mouse does) and presses F1 there.
void PressF1OnMenuItem(TFrameWindow& frame, UINT id);

// The test program's application (made by the test main).
TApplication& TestApp();
// Handles what is waiting and runs idle processing until it has no more work.
void Settle();
// A key as the host delivers it to the focus widget of the window: a Qt key code, the
// text it types, and the modifiers (Qt::KeyboardModifiers as an int).
void PressKey(TWindow& window, int qtKey, const std::string& text = "", int modifiers = 0);
// A key by its virtual-key code (F keys, arrows, Enter, Escape, letters and digits).
void PressVirtualKey(TWindow& window, uint16_t vk);
// Clicks at a point of the window's client area.
void Click(TWindow& window, TPoint at);
// Turns the mouse wheel over a point of the window's client area: WHEEL_DELTA a notch,
// positive away from the user.
void Wheel(TWindow& window, TPoint at, int turn);
// Renders the window to a PNG file; false when it cannot be written.
bool GrabToPng(TWindow& window, const std::string& path);
// The colour a window shows at a point of its client area (as rendered now).
TColorRef PixelAt(TWindow& window, TPoint at);
// The text of a PDF file as poppler's pdftotext reads it (-layout: lines as printed, a form
// feed after every page); empty when it cannot be read.
std::string PdfText(const std::string& pdf);
// The page count of a PDF file as poppler's pdfinfo reads it; -1 when it cannot be read.
int PdfPages(const std::string& pdf);
// The children of a window that are not among those it had before (what a command opened).
std::vector<TWindow*> NewChildren(const TWindow& frame, const std::vector<TWindow*>& before);
// What a shell command writes on its standard output.
std::string CommandOutput(const std::string& command);
// Where test pictures go: the build folder's screenshots/ (ZV_SCREENSHOTS).
std::string ScreenshotPath(const std::string& name);
// Runs fn once the next modal loop is running (e.g. to close a message box it opened).
void WhenModal(void (*fn)(void*), void* data);
// The top-level dialog window that is modal now, nullptr when none.
HWND ActiveModalDialog();
// Picks the item of a dialog's combo box by its text and tells the dialog, as a user's
// choice does; false when the box has no such item.
bool ChooseComboItem(HWND dialog, int id, const std::string& text);
// Sends the dialog the click of its button id.
void ClickButton(HWND dialog, int id);
