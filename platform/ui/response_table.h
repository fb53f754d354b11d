// Response tables: each window class lists the messages, commands and command enablers it
// answers, with its member handlers; a lookup that finds nothing in a class's table goes
// on to its base class's table.
//
//   class TMyFrame : public TFrameWindow {
//       ...
//       DECLARE_RESPONSE_TABLE(TMyFrame);
//   };
//   DEFINE_RESPONSE_TABLE1(TMyFrame, TFrameWindow)
//       EV_WM_DESTROY,
//       EV_COMMAND(101, CmUpload),
//       EV_COMMAND_ENABLE(101, CeUpload),
//   END_RESPONSE_TABLE;
#pragma once
#include "platform/ui/win_defs.h"

// The entry type below names TEventHandler before its class is defined. The other two occur here
// only as the targets of pointer casts in the macros, so their headers aren't needed until a table
// uses such an entry.
class TEventHandler;
class TCommandEnabler;
class TDC;

// A message as the handlers see it. result is what the message procedure returns.
struct TMessage {
    UINT msg = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    // The dispatch functions below don't write this field; they hand their answer back as a return
    // value.
    LRESULT result = 0;
};

// Private message numbers of the layer (below the text controls' 0x7F00 to 0x7FE6).
enum : UINT {
    // EV_COMMAND_ENABLE turns lParam into a reference without a test, so the sender must pass a
    // live enabler, not null.
    WM_COMMAND_ENABLE = 0x7E00, // lParam: TCommandEnabler*
    WM_CHILDINVALID = 0x7E01,
};

// Command notification code matched by EV_COMMAND (any notification from a menu,
// accelerator or gadget, and BN_CLICKED from a button).
inline constexpr uint16_t kAnyNotify = 0xFFFF;

// One row of a table. Rows are plain constant data, which lets a table be a static array written
// as a list of EV_ macros. The macros for ordinary messages put 0 in both id and notify, so such a
// row is told apart by msg alone.
struct TResponseEntry {
    UINT msg;
    UINT id;         // command id for WM_COMMAND and WM_COMMAND_ENABLE entries, else 0
    uint16_t notify; // notification code for control entries, kAnyNotify for commands
    // The handler takes the base class pointer, so the rows of unrelated window classes share one
    // type. The return value is the message's answer; the macros for void methods return 0.
    LRESULT (*dispatch)(TEventHandler*, TMessage&);
};

// Root of the classes that have tables. FindEntry is virtual, so a lookup begins at the table of
// the object's actual class and works down to this one. A row in a derived class therefore hides a
// row for the same message in its base, and a handler is replaced by listing it again.
class TEventHandler {
public:
    virtual ~TEventHandler() = default;
    // The entry for a message in this class's table or a base class's; nullptr if none.
    virtual const TResponseEntry* FindEntry(UINT msg, UINT id, uint16_t notify) const;
    // Makes the lookup without running the handler, so it can be asked at any time. Handlers that
    // base classes list count too.
    bool HasCommandHandler(UINT id) const {
        return FindEntry(WM_COMMAND, id, kAnyNotify) != nullptr;
    }
    // Independent of HasCommandHandler: a class with EV_COMMAND(101, ...) but no
    // EV_COMMAND_ENABLE(101, ...) in its chain gives true there and false here.
    bool HasEnableHandler(UINT id) const {
        return FindEntry(WM_COMMAND_ENABLE, id, kAnyNotify) != nullptr;
    }

protected:
    // Gets a pointer and no length, so the end of a table can be known only from the closing row
    // that END_RESPONSE_TABLE adds.
    static const TResponseEntry* SearchEntries(const TResponseEntry* entries, UINT msg, UINT id,
                                               uint16_t notify);
};

// The alias gives the handler macros the class to cast to, without naming it in each row. The
// array has no size here; the rows in the source file decide it. The macro leaves the access at
// public, so members declared after it are public unless the class says otherwise. The semicolon
// comes from the place of use.
#define DECLARE_RESPONSE_TABLE(cls)                                                                \
private:                                                                                           \
    using TThisClass_ = cls;                                                                       \
    static const TResponseEntry responseEntries_[];                                                \
                                                                                                   \
public:                                                                                            \
    const TResponseEntry* FindEntry(UINT msg, UINT id, uint16_t notify) const override

// Searches the class's own rows first, then calls the base by its qualified name. That call isn't
// virtual; a virtual one would come back to this same function without end. The base must be the
// real parent class, since naming one further up would skip the handlers between. The text ends
// inside the open array, so rows and END_RESPONSE_TABLE have to follow.
#define DEFINE_RESPONSE_TABLE1(cls, base)                                                          \
    const TResponseEntry* cls::FindEntry(UINT msg, UINT id, uint16_t notify) const {               \
        if (const TResponseEntry* e = SearchEntries(responseEntries_, msg, id, notify))            \
            return e;                                                                              \
        return base::FindEntry(msg, id, notify);                                                   \
    }                                                                                              \
    const TResponseEntry cls::responseEntries_[] = {

// The row with a null dispatch closes the table. Each row before it needs its trailing comma.
#define END_RESPONSE_TABLE                                                                         \
    { 0, 0, 0, nullptr }                                                                           \
    }

// The lambda captures nothing, which is what lets it convert to the plain function pointer in the
// row. The cast to the declaring class is unchecked and holds because a table is reached through
// FindEntry of an object of that class. Being written in the class's static member, the body may
// call private handlers. A comma in body must stand inside parentheses, or the preprocessor splits
// the argument.
#define ZV_HANDLER_(body)                                                                          \
    [](TEventHandler* h_, TMessage& m_) -> LRESULT {                                               \
        [[maybe_unused]] auto* self_ = static_cast<TThisClass_*>(h_);                              \
        [[maybe_unused]] TMessage& msg_ = m_;                                                      \
        body;                                                                                      \
    }

// void method()
#define EV_COMMAND(id, method)                                                                     \
    { WM_COMMAND, UINT(id), kAnyNotify, ZV_HANDLER_(self_->method(); return 0) }
// void method(UINT id): several commands to one handler
#define EV_COMMAND_AND_ID(id, method)                                                              \
    { WM_COMMAND, UINT(id), kAnyNotify, ZV_HANDLER_(self_->method(msg_.wParam); return 0) }
// void method(TCommandEnabler&)
#define EV_COMMAND_ENABLE(id, method)                                                              \
    {                                                                                              \
        WM_COMMAND_ENABLE, UINT(id), kAnyNotify,                                                   \
            ZV_HANDLER_(self_->method(*reinterpret_cast<TCommandEnabler*>(msg_.lParam)); return 0) \
    }
// void method(): a control's notification code
#define EV_CHILD_NOTIFY(id, code, method)                                                          \
    { WM_COMMAND, UINT(id), uint16_t(code), ZV_HANDLER_(self_->method(); return 0) }
// LRESULT method(WPARAM, LPARAM): any message, uncracked
#define EV_MESSAGE(message, method)                                                                \
    { UINT(message), 0, 0, ZV_HANDLER_(return self_->method(msg_.wParam, msg_.lParam)) }

// Cracked window messages.
#define EV_WM_DESTROY                                                                              \
    { WM_DESTROY, 0, 0, ZV_HANDLER_(self_->EvDestroy(); return 0) }
// The answer is 0 whatever the handler did, so a void EvClose can't report a refusal through it.
#define EV_WM_CLOSE                                                                                \
    { WM_CLOSE, 0, 0, ZV_HANDLER_(self_->EvClose(); return 0) }
// Width is the low word of lParam and height the high word: 0x00C80140 gives TSize(320, 200).
#define EV_WM_SIZE                                                                                 \
    {                                                                                              \
        WM_SIZE, 0, 0,                                                                             \
            ZV_HANDLER_(                                                                           \
                self_->EvSize(msg_.wParam, TSize(LOWORD(msg_.lParam), HIWORD(msg_.lParam)));       \
                return 0)                                                                          \
    }
// wParam is the timer's id; a window with several timers tells them apart in its one EvTimer.
#define EV_WM_TIMER                                                                                \
    { WM_TIMER, 0, 0, ZV_HANDLER_(self_->EvTimer(msg_.wParam); return 0) }
// Both parameters pass unsplit, and the answer is 0 whichever command came.
#define EV_WM_SYSCOMMAND                                                                           \
    { WM_SYSCOMMAND, 0, 0, ZV_HANDLER_(self_->EvSysCommand(msg_.wParam, msg_.lParam); return 0) }
// Here wParam passes whole and lParam holds two separate 16-bit arguments.
#define EV_WM_MENUSELECT                                                                           \
    {                                                                                              \
        WM_MENUSELECT, 0, 0,                                                                       \
            ZV_HANDLER_(                                                                           \
                self_->EvMenuSelect(msg_.wParam, LOWORD(msg_.lParam), HIWORD(msg_.lParam));        \
                return 0)                                                                          \
    }
#define EV_WM_ENTERIDLE                                                                            \
    { WM_ENTERIDLE, 0, 0, ZV_HANDLER_(self_->EvEnterIdle(msg_.wParam, msg_.lParam); return 0) }
// wParam names the window whose palette change caused the message, so a handler can tell its own
// change from another's.
#define EV_WM_PALETTECHANGED                                                                       \
    { WM_PALETTECHANGED, 0, 0, ZV_HANDLER_(self_->EvPaletteChanged(msg_.wParam); return 0) }
// Unlike the palette message above, the handler's own value is the answer.
#define EV_WM_QUERYNEWPALETTE                                                                      \
    { WM_QUERYNEWPALETTE, 0, 0, ZV_HANDLER_(return self_->EvQueryNewPalette()) }
// The key code is in wParam; the low word of lParam is the repeat count and the high word the key
// flags.
#define EV_WM_KEYDOWN                                                                              \
    {                                                                                              \
        WM_KEYDOWN, 0, 0,                                                                          \
            ZV_HANDLER_(self_->EvKeyDown(msg_.wParam, LOWORD(msg_.lParam), HIWORD(msg_.lParam));   \
                        return 0)                                                                  \
    }
// Split like WM_KEYDOWN, but wParam is a character code instead of a key code.
#define EV_WM_CHAR                                                                                 \
    {                                                                                              \
        WM_CHAR, 0, 0,                                                                             \
            ZV_HANDLER_(self_->EvChar(msg_.wParam, LOWORD(msg_.lParam), HIWORD(msg_.lParam));      \
                        return 0)                                                                  \
    }
// The drawing object travels as a pointer in lParam, and the handler's return value tells the
// sender whether the background was erased.
#define EV_WM_ERASEBKGND                                                                           \
    {                                                                                              \
        WM_ERASEBKGND, 0, 0,                                                                       \
            ZV_HANDLER_(return self_->EvEraseBkgnd(reinterpret_cast<TDC*>(msg_.lParam)))           \
    }
// No drawing object is passed on; EvPaint has to get its own.
#define EV_WM_PAINT                                                                                \
    { WM_PAINT, 0, 0, ZV_HANDLER_(self_->EvPaint(); return 0) }
// The words are made signed before they become a point, because a position can lie left of or
// above the window: a low word of 0xFFFB is x = -5, not 65531.
#define EV_WM_LBUTTONDOWN                                                                          \
    {                                                                                              \
        WM_LBUTTONDOWN, 0, 0,                                                                      \
            ZV_HANDLER_(self_->EvLButtonDown(                                                      \
                msg_.wParam, TPoint(int16_t(LOWORD(msg_.lParam)), int16_t(HIWORD(msg_.lParam))));  \
                        return 0)                                                                  \
    }
