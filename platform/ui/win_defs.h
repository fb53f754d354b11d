// Numbers of the window system that the program's code and resources use: messages,
// window and control styles, notifications, virtual keys, show commands and system
// commands, with the values the program and its resource scripts were written against.
#pragma once
#include <cstdint>

using UINT = unsigned int;
using WPARAM = uint16_t; // 16-bit, as the program's messages expect
using LPARAM = intptr_t;
using LRESULT = intptr_t;

// Window messages.
enum : UINT {
    // Message numbers are tested as whole values, not as bits. The list is not strictly in numeric
    // order, so look for a number already taken by its value, not by its place.
    WM_NULL = 0x0000,
    WM_CREATE = 0x0001,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,
    WM_ACTIVATE = 0x0006,
    WM_SETFOCUS = 0x0007,
    WM_KILLFOCUS = 0x0008,
    WM_ENABLE = 0x000A,
    WM_SETREDRAW = 0x000B,
    WM_SETTEXT = 0x000C,
    WM_GETTEXT = 0x000D,
    WM_GETTEXTLENGTH = 0x000E,
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUIT = 0x0012,
    WM_ERASEBKGND = 0x0014,
    WM_SHOWWINDOW = 0x0018,
    WM_CTLCOLOR = 0x0019,
    WM_FONTCHANGE = 0x001D,
    WM_SETFONT = 0x0030,
    WM_GETFONT = 0x0031,
    WM_DRAWITEM = 0x002B,
    WM_MEASUREITEM = 0x002C,
    WM_DELETEITEM = 0x002D,
    WM_KEYDOWN = 0x0100,
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,
    WM_SYSKEYUP = 0x0105,
    WM_SYSCHAR = 0x0106,
    WM_GETDLGCODE = 0x0087,
    WM_INITDIALOG = 0x0110,
    WM_COMMAND = 0x0111,
    WM_SYSCOMMAND = 0x0112,
    WM_TIMER = 0x0113,
    WM_HSCROLL = 0x0114,
    WM_VSCROLL = 0x0115,
    WM_INITMENUPOPUP = 0x0117,
    WM_MENUSELECT = 0x011F,
    WM_ENTERIDLE = 0x0121,
    WM_MOUSEMOVE = 0x0200,
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_LBUTTONDBLCLK = 0x0203,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_RBUTTONDBLCLK = 0x0206,
    WM_MBUTTONDOWN = 0x0207,
    WM_MBUTTONUP = 0x0208,
    // wParam the wheel's turn (signed, WHEEL_DELTA a notch, positive away from the user),
    // lParam the mouse point in client pixels.
    WM_MOUSEWHEEL = 0x020A,
    WM_DROPFILES = 0x0233,
    WM_CUT = 0x0300,
    WM_COPY = 0x0301,
    WM_PASTE = 0x0302,
    WM_CLEAR = 0x0303,
    WM_UNDO = 0x0304,
    WM_QUERYNEWPALETTE = 0x030F,
    WM_PALETTECHANGED = 0x0311,
    // First number above the window messages. The button, static, edit, list box and combo box
    // messages below all count from here, so their numbers overlap.
    WM_USER = 0x0400,
};

// WPARAM is unsigned and 16 bits wide, so a notch towards the user, -120, arrives as 65416
// (0xFF88). Convert it to int16_t before using its sign or dividing by this.
inline constexpr int WHEEL_DELTA = 120;

// Window styles.
enum : uint32_t {
    // Zero, so it cannot be found with a bit test; it is the absence of WS_POPUP and WS_CHILD.
    WS_OVERLAPPED = 0x00000000,
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_MINIMIZE = 0x20000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CLIPSIBLINGS = 0x04000000,
    WS_CLIPCHILDREN = 0x02000000,
    WS_MAXIMIZE = 0x01000000,
    // Both bits of WS_BORDER and WS_DLGFRAME. A test for a caption must compare the whole mask, as
    // a window with a plain border has one of the bits too.
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_DLGFRAME = 0x00400000,
    WS_VSCROLL = 0x00200000,
    WS_HSCROLL = 0x00100000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_GROUP = 0x00020000,
    WS_TABSTOP = 0x00010000,
    // The same bit as WS_GROUP, and WS_MAXIMIZEBOX the same as WS_TABSTOP. On Windows the meaning
    // depends on the window: group and tab stop for a control in a dialog, the boxes for a window
    // with a caption.
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
    // The sum of WS_CAPTION, WS_SYSMENU, WS_THICKFRAME, WS_MINIMIZEBOX and WS_MAXIMIZEBOX: 0xC0 +
    // 0x08 + 0x04 + 0x02 + 0x01 = 0xCF in the third byte.
    WS_OVERLAPPEDWINDOW = 0x00CF0000,
};

// Extended window styles.
enum : uint32_t {
    WS_EX_DLGMODALFRAME = 0x00000001,
    WS_EX_NOPARENTNOTIFY = 0x00000004,
    WS_EX_TOPMOST = 0x00000008,
    WS_EX_ACCEPTFILES = 0x00000010,
    WS_EX_TRANSPARENT = 0x00000020,
};

// Dialog styles.
enum : uint32_t {
    // These share one 32-bit style value with the WS_ bits. They stay in the low 16 bits, which
    // each kind of window uses in its own way: 0x80 is DS_MODALFRAME here and ES_AUTOHSCROLL for
    // an edit.
    DS_ABSALIGN = 0x01,
    DS_SYSMODAL = 0x02,
    DS_LOCALEDIT = 0x20,
    DS_SETFONT = 0x40,
    DS_MODALFRAME = 0x80,
    DS_NOIDLEMSG = 0x100,
};

// Button styles and messages.
enum : uint32_t {
    // The kinds up to BS_OWNERDRAW are numbers in the low four bits, not flags: BS_AUTOCHECKBOX
    // (3) contains the bits of BS_DEFPUSHBUTTON and BS_CHECKBOX. Mask with 0x0F and compare;
    // BS_LEFTTEXT is a real flag beside them.
    BS_PUSHBUTTON = 0x00,
    BS_DEFPUSHBUTTON = 0x01,
    BS_CHECKBOX = 0x02,
    BS_AUTOCHECKBOX = 0x03,
    BS_RADIOBUTTON = 0x04,
    BS_3STATE = 0x05,
    BS_AUTO3STATE = 0x06,
    BS_GROUPBOX = 0x07,
    BS_USERBUTTON = 0x08,
    BS_AUTORADIOBUTTON = 0x09,
    BS_OWNERDRAW = 0x0B,
    BS_LEFTTEXT = 0x20,
};
// BM_GETCHECK, STM_SETICON, EM_GETSEL and CB_GETEDITSEL are all 0x0400. Such a message has a
// meaning only together with the kind of control that receives it, so one switch cannot serve
// several kinds.
enum : UINT {
    BM_GETCHECK = WM_USER + 0,
    BM_SETCHECK = WM_USER + 1,
    BM_GETSTATE = WM_USER + 2,
    BM_SETSTATE = WM_USER + 3,
    BM_SETSTYLE = WM_USER + 4,
};
enum : uint16_t { BN_CLICKED = 0, BN_DOUBLECLICKED = 5 };
// What a control answers to WM_GETDLGCODE: the keys the dialog leaves to it.
enum : UINT {
    DLGC_WANTARROWS = 0x0001,
    DLGC_WANTTAB = 0x0002,
    DLGC_WANTALLKEYS = 0x0004,
    DLGC_WANTCHARS = 0x0080,
};
enum : uint16_t { BST_UNCHECKED = 0, BST_CHECKED = 1, BST_INDETERMINATE = 2 };

// Static styles and messages.
enum : uint32_t {
    // Kinds are numbers again, to be compared after masking out SS_NOPREFIX, which can be added to
    // them.
    SS_LEFT = 0x00,
    SS_CENTER = 0x01,
    SS_RIGHT = 0x02,
    SS_ICON = 0x03,
    SS_BLACKRECT = 0x04,
    SS_GRAYRECT = 0x05,
    SS_WHITERECT = 0x06,
    SS_BLACKFRAME = 0x07,
    SS_GRAYFRAME = 0x08,
    SS_WHITEFRAME = 0x09,
    SS_SIMPLE = 0x0B,
    SS_LEFTNOWORDWRAP = 0x0C,
    SS_NOPREFIX = 0x80,
};
enum : UINT { STM_SETICON = WM_USER + 0, STM_GETICON = WM_USER + 1 };

// Edit styles, messages and notifications.
enum : uint32_t {
    // The default alignment has no bit of its own: an edit is left aligned when neither ES_CENTER
    // nor ES_RIGHT is set.
    ES_LEFT = 0x0000,
    ES_CENTER = 0x0001,
    ES_RIGHT = 0x0002,
    ES_MULTILINE = 0x0004,
    ES_UPPERCASE = 0x0008,
    ES_LOWERCASE = 0x0010,
    ES_PASSWORD = 0x0020,
    ES_AUTOVSCROLL = 0x0040,
    ES_AUTOHSCROLL = 0x0080,
    ES_NOHIDESEL = 0x0100,
    ES_OEMCONVERT = 0x0400,
    ES_READONLY = 0x0800,
    ES_WANTRETURN = 0x1000,
};
enum : UINT {
    EM_GETSEL = WM_USER + 0,
    EM_SETSEL = WM_USER + 1,
    EM_GETMODIFY = WM_USER + 8,
    EM_SETMODIFY = WM_USER + 9,
    EM_GETLINECOUNT = WM_USER + 10,
    EM_LIMITTEXT = WM_USER + 21,
    EM_CANUNDO = WM_USER + 22,
    EM_SETREADONLY = WM_USER + 31,
};
enum : uint16_t {
    EN_SETFOCUS = 0x0100,
    EN_KILLFOCUS = 0x0200,
    EN_CHANGE = 0x0300,
    EN_UPDATE = 0x0400
};

// List box styles, messages and notifications.
enum : uint32_t {
    LBS_NOTIFY = 0x0001,
    LBS_SORT = 0x0002,
    LBS_NOREDRAW = 0x0004,
    LBS_MULTIPLESEL = 0x0008,
    LBS_OWNERDRAWFIXED = 0x0010,
    LBS_OWNERDRAWVARIABLE = 0x0020,
    LBS_HASSTRINGS = 0x0040,
    LBS_USETABSTOPS = 0x0080,
    LBS_NOINTEGRALHEIGHT = 0x0100,
    LBS_MULTICOLUMN = 0x0200,
    LBS_WANTKEYBOARDINPUT = 0x0400,
    LBS_EXTENDEDSEL = 0x0800,
    LBS_DISABLENOSCROLL = 0x1000,
    // Holds window styles as well: LBS_NOTIFY and LBS_SORT (0x0003) with WS_BORDER and WS_VSCROLL
    // (0x00A00000).
    LBS_STANDARD = 0x00A00003,
};
enum : UINT {
    LB_ADDSTRING = WM_USER + 1,
    LB_INSERTSTRING = WM_USER + 2,
    LB_DELETESTRING = WM_USER + 3,
    LB_RESETCONTENT = WM_USER + 5,
    LB_SETSEL = WM_USER + 6,
    // An index of -1 put in the 16-bit WPARAM arrives as 0xFFFF and equals -1 again only after
    // conversion to int16_t.
    LB_SETCURSEL = WM_USER + 7,
    LB_GETSEL = WM_USER + 8,
    LB_GETCURSEL = WM_USER + 9,
    LB_GETTEXT = WM_USER + 10,
    LB_GETTEXTLEN = WM_USER + 11,
    LB_GETCOUNT = WM_USER + 12,
    LB_SELECTSTRING = WM_USER + 13,
    LB_GETTOPINDEX = WM_USER + 15,
    // Pointers travel in lParam, which is as wide as a pointer; wParam would cut them to 16 bits.
    LB_SETTABSTOPS = WM_USER + 19, // wParam count, lParam const int* stops in dialog units
    LB_FINDSTRING = WM_USER + 16,
    LB_GETSELCOUNT = WM_USER + 17,
    LB_GETSELITEMS = WM_USER + 18, // wParam the room, lParam int* the indexes
    LB_SETTOPINDEX = WM_USER + 24,
    LB_GETITEMDATA = WM_USER + 26,
    LB_SETITEMDATA = WM_USER + 27,
    LB_SETCOLUMNWIDTH = WM_USER + 22,
    LB_SETCARETINDEX = WM_USER + 31,
    LB_GETCARETINDEX = WM_USER + 32,
    LB_SETITEMHEIGHT = WM_USER + 33, // lParam the height in pixels
    LB_GETITEMHEIGHT = WM_USER + 34,
    LB_SETSELITEMS = WM_USER + 35, // wParam the count, lParam const int*: exactly those selected
};
enum : uint16_t {
    // This is -2 in 16 bits; compared with a plain int -2 the constant is not equal.
    LBN_ERRSPACE = 0xFFFE,
    LBN_SELCHANGE = 1,
    LBN_DBLCLK = 2,
    LBN_SETFOCUS = 4,
    LBN_KILLFOCUS = 5
};
// Negative, so keep a result in a signed type until it is tested; in a uint16_t it becomes 65535
// and looks like an index.
enum : int { LB_ERR = -1, CB_ERR = -1 };

// Combo box styles, messages and notifications.
enum : uint32_t {
    CBS_SIMPLE = 0x0001,
    CBS_DROPDOWN = 0x0002,
    // Has the bits of both CBS_SIMPLE and CBS_DROPDOWN, so the three kinds are told apart by
    // comparing the value masked with 0x0003.
    CBS_DROPDOWNLIST = 0x0003,
    CBS_OWNERDRAWFIXED = 0x0010,
    CBS_OWNERDRAWVARIABLE = 0x0020,
    CBS_AUTOHSCROLL = 0x0040,
    CBS_OEMCONVERT = 0x0080,
    CBS_SORT = 0x0100,
    CBS_HASSTRINGS = 0x0200,
    CBS_NOINTEGRALHEIGHT = 0x0400,
};
enum : UINT {
    CB_GETEDITSEL = WM_USER + 0,
    CB_LIMITTEXT = WM_USER + 1,
    CB_SETEDITSEL = WM_USER + 2,
    CB_ADDSTRING = WM_USER + 3,
    CB_DELETESTRING = WM_USER + 4,
    CB_GETCOUNT = WM_USER + 6,
    CB_GETCURSEL = WM_USER + 7,
    CB_GETLBTEXT = WM_USER + 8,
    CB_GETLBTEXTLEN = WM_USER + 9,
    CB_INSERTSTRING = WM_USER + 10,
    CB_RESETCONTENT = WM_USER + 11,
    CB_FINDSTRING = WM_USER + 12,
    CB_SELECTSTRING = WM_USER + 13,
    CB_SETCURSEL = WM_USER + 14,
    CB_GETITEMDATA = WM_USER + 16,
    CB_SETITEMDATA = WM_USER + 17,
};
// Notification codes overlap between controls too: 4 is the loss of focus from a combo box but the
// gain of focus from a list box (LBN_SETFOCUS). Know the sender before reading the code.
enum : uint16_t {
    CBN_SELCHANGE = 1,
    CBN_DBLCLK = 2,
    CBN_SETFOCUS = 3,
    CBN_KILLFOCUS = 4,
    CBN_EDITCHANGE = 5
};

// Scroll bars.
enum : uint32_t { SBS_HORZ = 0x0000, SBS_VERT = 0x0001 };
enum : uint16_t {
    // Horizontal bars use the same codes on Windows, where up means left and down means right.
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
    SB_ENDSCROLL = 8,
};
enum : int { SB_HORZ = 0, SB_VERT = 1, SB_CTL = 2 };

// Shaded frames and group boxes of the grey dialogs, drawn by the layer.
enum : uint32_t {
    // Frame kinds are numbers, so BSS_VDIP (3) is not a mix of the two before it. Take off
    // BSS_CAPTION before comparing.
    BSS_GROUP = 0x0001,   // recessed frame
    BSS_HDIP = 0x0002,    // horizontal dip line
    BSS_VDIP = 0x0003,    // vertical dip line
    BSS_HBUMP = 0x0004,   // horizontal raised line
    BSS_VBUMP = 0x0005,   // vertical raised line
    BSS_RGROUP = 0x0006,  // raised frame
    BSS_CAPTION = 0x8000, // the frame's text is a caption above it
};

// Show commands.
enum : int {
    SW_HIDE = 0,
    SW_SHOWNORMAL = 1,
    // Some commands have two names for one value, here and at SW_MAXIMIZE; a switch with both
    // names as cases does not compile.
    SW_NORMAL = 1,
    SW_SHOWMINIMIZED = 2,
    SW_SHOWMAXIMIZED = 3,
    SW_MAXIMIZE = 3,
    SW_SHOWNOACTIVATE = 4,
    SW_SHOW = 5,
    SW_MINIMIZE = 6,
    SW_SHOWMINNOACTIVE = 7,
    SW_SHOWNA = 8,
    SW_RESTORE = 9,
};

// System commands (WM_SYSCOMMAND wParam).
enum : uint16_t {
    // Windows may use the low four bits of wParam itself, so mask with 0xFFF0 before comparing:
    // 0xF012 then reads as SC_MOVE.
    SC_SIZE = 0xF000,
    SC_MOVE = 0xF010,
    SC_MINIMIZE = 0xF020,
    SC_MAXIMIZE = 0xF030,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
};

// Menu-selection flags (WM_MENUSELECT).
enum : uint16_t {
    // These are single bits that can occur together, so test each with a mask.
    MF_GRAYED = 0x0001,
    MF_DISABLED = 0x0002,
    MF_CHECKED = 0x0008,
    MF_POPUP = 0x0010,
    MF_MENUBARBREAK = 0x0020,
    MF_MENUBREAK = 0x0040,
    MF_HILITE = 0x0080,
    MF_SEPARATOR = 0x0800,
    MF_SYSMENU = 0x2000,
};
enum : uint16_t { MSGF_DIALOGBOX = 0, MSGF_MENU = 2 };

// Standard dialog command ids.
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Message-box styles.
enum : uint16_t {
    // The buttons are a number in the low four bits and the icon a number in the next four.
    // MB_ICONEXCLAMATION (0x30) contains the bits of MB_ICONHAND and MB_ICONQUESTION, so compare
    // the value masked with 0xF0.
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONHAND = 0x10,
    MB_ICONSTOP = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
};

// Virtual keys.
enum : uint16_t {
    // Keys, not characters: VK_DELETE is 0x2E, which as a character is '.'. Compare these with the
    // wParam of WM_KEYDOWN and not with that of WM_CHAR.
    VK_LBUTTON = 0x01,
    VK_RBUTTON = 0x02,
    VK_CANCEL = 0x03,
    VK_MBUTTON = 0x04,
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_CLEAR = 0x0C,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_PAUSE = 0x13,
    VK_CAPITAL = 0x14,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_SELECT = 0x29,
    VK_PRINT = 0x2A,
    VK_EXECUTE = 0x2B,
    VK_SNAPSHOT = 0x2C,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_HELP = 0x2F,
    VK_NUMPAD0 = 0x60,
    // Counted on from VK_NUMPAD0 up to 0x69 for VK_NUMPAD9, as the function keys are from VK_F1 to
    // 0x7B. A name inserted in the run would shift those after it.
    VK_NUMPAD1,
    VK_NUMPAD2,
    VK_NUMPAD3,
    VK_NUMPAD4,
    VK_NUMPAD5,
    VK_NUMPAD6,
    VK_NUMPAD7,
    VK_NUMPAD8,
    VK_NUMPAD9,
    VK_MULTIPLY = 0x6A,
    VK_ADD = 0x6B,
    VK_SEPARATOR = 0x6C,
    VK_SUBTRACT = 0x6D,
    VK_DECIMAL = 0x6E,
    VK_DIVIDE = 0x6F,
    VK_F1 = 0x70,
    VK_F2,
    VK_F3,
    VK_F4,
    VK_F5,
    VK_F6,
    VK_F7,
    VK_F8,
    VK_F9,
    VK_F10,
    VK_F11,
    VK_F12,
    VK_NUMLOCK = 0x90,
    VK_SCROLL = 0x91,
};

// Help commands.
enum : UINT {
    HELP_CONTEXT = 0x0001,
    HELP_QUIT = 0x0002,
    HELP_CONTENTS = 0x0003,
    HELP_HELPONHELP = 0x0004,
    HELP_SETCONTENTS = 0x0005,
    HELP_KEY = 0x0101,
};

// Colours: 0x00bbggrr, or 0x01000000 | palette index.
using TColorRef = uint32_t;
// Red is the lowest byte: RGB(255, 128, 0) is 0x000080FF. Each part is cut to its low byte, so 256
// becomes 0 instead of spilling into the next colour.
constexpr TColorRef RGB(int r, int g, int b) {
    return uint32_t(r & 0xFF) | (uint32_t(g & 0xFF) << 8) | (uint32_t(b & 0xFF) << 16);
}
// The top byte marks an index, and the mask keeps a large or negative i from changing it.
// PALETTEINDEX(5) is 0x01000005, while RGB leaves that byte zero.
constexpr TColorRef PALETTEINDEX(int i) {
    return 0x01000000u | uint32_t(i & 0xFFFF);
}

// The result is unsigned; a packed coordinate that may be negative must be converted to int16_t,
// which turns 65535 back into -1.
inline uint16_t LOWORD(intptr_t v) {
    return uint16_t(uintptr_t(v) & 0xFFFF);
}
// Takes bits 16 to 31, so on a 64-bit host whatever lies above them is dropped.
inline uint16_t HIWORD(intptr_t v) {
    return uint16_t((uintptr_t(v) >> 16) & 0xFFFF);
}
// LOWORD and HIWORD give the two parts back. hi is widened to uint32_t first, since a uint16_t
// would become a signed int and a value from 0x8000 up would shift into its sign bit.
inline intptr_t MAKELPARAM(uint16_t lo, uint16_t hi) {
    return intptr_t(uint32_t(lo) | (uint32_t(hi) << 16));
}
