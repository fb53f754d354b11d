/*
 * Carries bytes both ways between a host and a terminal screen. Received blocks run through the
 * virtual Interpret and AfterChar, then the caret is synced once. Keys and text go through
 * StoreOutgoing into a ring that TakeOutgoing empties from the other end. A pause or a macro may
 * delete the emulation, so the code after one uses local copies and a weak pointer before it
 * touches any member.
 */
#include "terminal/emulation.h"

#include <algorithm>
#include <cstring>

#include "terminal/caret_notation.h"
#include "terminal/key_names.h"

TEmulationView& NullEmulationView() {
    static TEmulationView view;
    return view;
}

TEmulation::TEmulation(TEmulationView* view)
    : view_(view ? view : &NullEmulationView()), options_(CurrentEmulationOptions()),
      buffer_(new uint8_t[kInitialQueueSize]) {}

TEmulation::~TEmulation() = default;

bool TEmulation::Create() {
    Reset();
    return true;
}

void TEmulation::Receive(const uint8_t* block, size_t count) {
    BeginReceivedBlock();
    // Zero calls Update after each byte; any other value interprets the whole block first and
    // leaves showing it to the end-of-block steps.
    if (options_.terminalUpdate == 0) {
        for (size_t i = 0; i < count; ++i) {
            Interpret(block[i]);
            AfterChar();
            Update(true);
        }
    } else {
        InterpretBlock(block, count);
    }
    SyncCaret();
    EndReceivedBlock();
}

void TEmulation::InterpretBlock(const uint8_t* block, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        Interpret(block[i]);
        AfterChar();
    }
}

bool TEmulation::StoreOutgoing(uint8_t byte) {
    // One slot stays empty, because equal indices mean an empty ring. With 4096 slots the ring
    // holds 4095 bytes, and the next one makes it grow.
    int16_t next = int16_t((put_ + 1) % size_);
    if (next == get_ && !GrowOutgoingQueue()) {
        // Full at the largest size: the byte is refused, never written over the newest.
        if (!refused_)
            view_->OutgoingFull();
        refused_ = true;
        return false;
    }
    buffer_[size_t(put_)] = byte;
    // Worked out again instead of using next, which is stale once growing has changed size_ and
    // put_.
    put_ = int16_t((put_ + 1) % size_);
    return true;
}

bool TEmulation::GrowOutgoingQueue() {
    if (size_ >= kMaxQueueSize)
        return false;
    int16_t newSize = int16_t(size_ * 2);
    std::unique_ptr<uint8_t[]> grown(new uint8_t[size_t(newSize)]);
    // The count and the copy need the old size_ and get_, so these change only after the bytes lie
    // in order from slot 0.
    int count = OutgoingCount();
    for (int i = 0; i < count; ++i)
        grown[size_t(i)] = buffer_[size_t((get_ + i) % size_)];
    buffer_ = std::move(grown);
    size_ = newSize;
    get_ = 0;
    put_ = int16_t(count);
    return true;
}

int TEmulation::OutgoingCount() const {
    // Adding size_ keeps the difference positive after a wrap: put_ 10, get_ 4090 and size 4096
    // give 16.
    return (put_ - get_ + size_) % size_;
}

bool TEmulation::TakeOutgoing(uint8_t& byte) {
    if (get_ == put_) {
        // Finding the ring empty rearms the OutgoingFull notice, so the view hears once per jam
        // and not for every refused byte.
        refused_ = false;
        return false;
    }
    byte = buffer_[size_t(get_)];
    get_ = int16_t((get_ + 1) % size_);
    return true;
}

void TEmulation::FlushOutgoing() {
    get_ = put_;
    refused_ = false;
}

bool TEmulation::SendString(std::string_view text, bool caret) {
    if (!caret) {
        for (char c : text)
            if (!StoreOutgoing(uint8_t(c)))
                return false;
        return true;
    }
    TCaretToken token;
    for (size_t pos = 0; pos < text.size();) {
        pos = NextCaretToken(text, pos, token);
        if (token.pause) {
            std::weak_ptr<int> alive = alive_;
            TEmulationView* view = view_;
            view->Pause(500);
            if (alive.expired())
                return false; // deleted during the pause: touch nothing of it
            continue;
        }
        // Bytes stored before a refusal stay queued; only the rest of the text is dropped.
        if (!StoreOutgoing(token.byte))
            return false;
        view_->RecordTypedChar(token.byte);
    }
    return true;
}

bool TEmulation::KeyDown(uint16_t virtualKey, uint16_t keyFlags) {
    const EmulationType& settings = options_.settings;
    if (virtualKey == 0x90 && settings.NumLockKeypadToggle)
        return false;
    int index = FindKeyIndex(virtualKey, (keyFlags >> 8) & 1);
    if (index < 0)
        return false;
    uint8_t mods = view_->KeyModifiers();
    bool shift = mods & kModShift, ctrl = mods & kModCtrl;
    // Exactly one of Ctrl and Shift takes the clipboard path; with both or neither held, Insert
    // goes through the key map.
    if (virtualKey == 0x2D && ctrl != shift) {
        if (ctrl)
            view_->CopySelection();
        else
            view_->Paste();
        return true;
    }
    int state = ctrl && shift ? kKeyCtrlShift : shift ? kKeyShift : ctrl ? kKeyCtrl : kKeyUnshifted;
    const char* field = settings.KeyMap[index][state];
    std::string text(field, strnlen(field, kKeyStringSize));
    if (text.empty()) {
        // Not mapped in this state: the key types what it normally would.
        view_->PostKey(virtualKey, keyFlags);
        return true;
    }
    std::weak_ptr<int> alive = alive_;
    TEmulationView* view = view_;
    // The macro runner gets the text first, and only text it declines is sent in caret notation.
    // Either may end the emulation, hence the check before going on.
    if (!view->RunMacroText(text) && !SendString(text, true))
        return true;
    if (alive.expired())
        return true;
    if (virtualKey == 0x90)
        view_->NumLockOff();
    return true;
}

// Each axis is settled by itself. A 640 by 700 screen in an 800 by 600 client gives x 80, y 0,
// width 640 and height 600.
TPlacement CenterInClient(int clientWidth, int clientHeight, int ownWidth, int ownHeight) {
    bool widthFits = ownWidth <= clientWidth, heightFits = ownHeight <= clientHeight;
    if (widthFits && heightFits)
        return {(clientWidth - ownWidth) / 2, (clientHeight - ownHeight) / 2, ownWidth, ownHeight};
    if (!widthFits && !heightFits)
        return {0, 0, clientWidth, clientHeight};
    if (!widthFits)
        return {0, (clientHeight - ownHeight) / 2, clientWidth, ownHeight};
    return {(clientWidth - ownWidth) / 2, 0, ownWidth, clientHeight};
}

std::string IdentificationReply() {
    static constexpr const char* kText = "#IBX,ZVWIN1.01,CA,SS7o,GF,PB,+";
    unsigned sum = 0;
    // The sum covers the text alone, not its own digits or the CR.
    for (const char* p = kText; *p; ++p)
        sum += uint8_t(*p);
    return kText + std::to_string(sum) + "\r";
}
