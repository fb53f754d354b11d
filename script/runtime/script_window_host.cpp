/*
 * Carries out the built-ins of a script that touch windows, sound and the program's viewers.
 * CallBuiltin takes the arguments from the executor's stack, acts through the main frame, the
 * dialogs or a hook, and returns false when nothing here can serve the number. Numbers it does not
 * know go on to the dial host if one is set. A switch is exchanged through cell_: Switch fills it
 * and SwitchChanged passes its new value on.
 */
#include "script/runtime/script_window_host.h"

#include <algorithm>

#include "app/dialog_base.h"
#include "app/res_strings.h"
#include "platform/media/sound.h"
#include "platform/media/tone.h"
#include "platform/ui/win_defs.h"
#include "platform/ui/window.h"
#include "script/runtime/disk_file.h"
#include "script/runtime/script_executor.h"

namespace {

enum : int16_t {
    kSound = 63,
    kActivate = 79,
    kAddComboBoxItem = 80,
    kAddListBoxItem = 82,
    kEditFile = 105,
    kMaximize = 113,
    kMinimize = 114,
    kMove = 116,
    kMsgBox = 117,
    kPlay = 120,
    kScrollback = 127,
    kScrollbackRecord = 128,
    kSize = 132,
    kSplitScreen = 133,
    kViewFile = 142,
    kViewGif = 143,
};

constexpr uint16_t kStrMessage = 513;

} // namespace

// dialogs_ must read the frame hook from hooks_, since the parameter has been moved from by then.
// This works because hooks_ is declared first in the class.
TScriptWindowHost::TScriptWindowHost(THooks hooks)
    : hooks_(std::move(hooks)), dialogs_(hooks_.frame) {}

bool TScriptWindowHost::CallBuiltin(TScriptExecutor& x, int16_t number) {
    TWindow* frame = hooks_.frame ? hooks_.frame() : nullptr;
    const HWND h = frame ? frame->GetHandle() : nullptr;
    switch (number) {
    case kActivate:
    case kMaximize:
    case kMinimize:
        // Without a window the call does nothing but still counts as handled.
        if (h)
            ShowWindow(h, number == kActivate   ? SW_SHOWNORMAL
                          : number == kMaximize ? SW_SHOWMAXIMIZED
                                                : SW_MINIMIZE);
        return true;
    case kMove:
    case kSize: {
        const int32_t b = x.PopValue();
        const int32_t a = x.PopValue();
        if (frame) {
            // The outer rectangle (frame included) is what moves and what SIZE gives; the
            // window layer places the outer corner and sizes the inside.
            const TRect outer = frame->GetWindowRect();
            const TRect inside = frame->GetClientRect();
            // The border is the difference of the two rectangles. With 800 x 600 outside and 784 x
            // 561 inside it is 16 and 39, so a SIZE of 640, 480 asks for an inside of 624 x 441.
            const int dx = outer.Width() - inside.Width(), dy = outer.Height() - inside.Height();
            if (number == kMove)
                frame->MoveWindow(a, b, inside.Width(), inside.Height(), true);
            else
                frame->MoveWindow(outer.left, outer.top, std::max(a - dx, 0), std::max(b - dy, 0),
                                  true);
        }
        return true;
    }
    case kMsgBox: {
        // The text is copied because the popped reference is released at the end of this
        // statement, before the box is shown.
        const std::string text = x.PopString().Text();
        // Pump ticks that come while the box is up leave the script alone.
        x.SetModal(true);
        const char* caption = LoadResString(kStrMessage);
        ShowMessageBox(dialogs_.Current(), text.c_str(), caption ? caption : "", MB_OK);
        x.SetModal(false);
        return true;
    }
    case kAddComboBoxItem:
    case kAddListBoxItem: {
        const std::string text = x.PopString().Text();
        const int32_t id = x.PopValue();
        const int32_t dialog = x.PopValue();
        dialogs_.AddItem(dialog, id, text, number == kAddComboBoxItem);
        return true;
    }
    case kEditFile:
    case kViewFile:
    case kViewGif: {
        const std::string name = x.PopString().Text();
        const auto& hook = number == kEditFile   ? hooks_.editFile
                           : number == kViewFile ? hooks_.viewFile
                                                 : hooks_.viewPictures;
        if (!hook)
            return false;
        hook(number == kViewGif ? name : ScriptHostPath(name));
        return true;
    }
    case kPlay:
        PlayWaveFileAsync(ScriptHostPath(x.PopString().Text()));
        return true;
    case kSound: {
        const float seconds = x.PopReal();
        const int32_t frequency = x.PopValue();
        const double ms = double(seconds) * 1000.0;
        // Tones under a millisecond are skipped, and so is a NaN duration, for which the
        // comparison is false.
        if (frequency > 0 && ms >= 1.0) {
            // The limit of 60000 ms is applied before the conversion, as a double too large for
            // uint32_t would be undefined; 0.25 seconds gives 250.
            const auto length = uint32_t(std::min(ms, 60000.0));
            SquareTones().StartTone(uint32_t(frequency), length);
            // The script goes on when the tone is over, as a DELAY waits, so that tones in a
            // row sound one after the other instead of each cutting off the last.
            x.StartDelay(length);
        }
        return true;
    }
    case kScrollback:
    case kSplitScreen: {
        const auto& hook = number == kScrollback ? hooks_.scrollbackView : hooks_.splitScreen;
        if (!hook)
            return false;
        hook(x.PopValue() != 0);
        return true;
    }
    default:
        return dial_ && dial_->CallBuiltin(x, number);
    }
}

// The pointer leads to a copy, so writing through it changes nothing until SwitchChanged is
// called. Each successful call refills cell_ and overwrites a value not yet passed on.
int16_t* TScriptWindowHost::Switch(int16_t number) {
    if (number != kScrollbackRecord || !hooks_.scrollbackRecord || !hooks_.setScrollbackRecord)
        return nullptr;
    cell_ = hooks_.scrollbackRecord() ? 1 : 0;
    return &cell_;
}

void TScriptWindowHost::SwitchChanged(int16_t number) {
    if (number == kScrollbackRecord && hooks_.setScrollbackRecord)
        hooks_.setScrollbackRecord(cell_ != 0);
}
