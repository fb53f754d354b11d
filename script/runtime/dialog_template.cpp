/*
 * Walks a dialog block once, front to back, with a bounds-checked reader and fills the template as
 * it goes. The block holds no offsets, so header, controls and handler addresses have to be read
 * in exactly this order. The first short read or unknown control kind ends the parse with a
 * reason.
 */
#include "script/runtime/dialog_template.h"

#include <cstring>

namespace {

class TReader {
public:
    explicit TReader(std::string_view b) : b_(b) {}
    bool Int16(int16_t& v) { return Raw(&v, 2); }
    bool Int32(int32_t& v) { return Raw(&v, 4); }
    bool UInt32(uint32_t& v) { return Raw(&v, 4); }
    bool Byte(uint8_t& v) { return Raw(&v, 1); }
    bool Text(std::string& s) {
        const size_t end = b_.find('\0', at_);
        if (end == std::string_view::npos)
            return false;
        s.assign(b_.substr(at_, end - at_));
        at_ = end + 1;
        return true;
    }

private:
    bool Raw(void* v, size_t n) {
        // at_ never passes the end of the view, so the subtraction cannot wrap. A failed read
        // leaves at_ where it was.
        if (b_.size() - at_ < n)
            return false;
        std::memcpy(v, b_.data() + at_, n);
        at_ += n;
        return true;
    }
    std::string_view b_;
    size_t at_ = 0;
};

} // namespace

int ControlFieldBytes(int16_t kind) {
    switch (kind) {
    case kCtlCheckBox:
    case kCtlComboBox:
    case kCtlListBox:
    case kCtlRadioButton:
        return 2;
    case kCtlEditText:
        return 4;
    default:
        return 0;
    }
}

// After a failure out still holds the parts read so far, so use it only on true. Bytes behind the
// last handler are ignored.
bool ParseDialogTemplate(std::string_view block, TScriptDialogTemplate& out, std::string& why) {
    out = {};
    TReader r(block);
    uint8_t count = 0;
    if (!r.Byte(count) || !r.Int16(out.x) || !r.Int16(out.y) || !r.Int16(out.cx) ||
        !r.Int16(out.cy) || !r.Text(out.caption) || !r.Int16(out.pointSize) ||
        !r.Text(out.faceName)) {
        why = "dialog template header";
        return false;
    }
    for (int i = 0; i < count; ++i) {
        TScriptControl c;
        if (!r.Int16(c.field) || !r.Int16(c.x) || !r.Int16(c.y) || !r.Int16(c.cx) ||
            !r.Int16(c.cy) || !r.Int16(c.id) || !r.UInt32(c.style) || !r.Int16(c.kind) ||
            !r.Text(c.text)) {
            why = "dialog control " + std::to_string(i + 1);
            return false;
        }
        // The kinds run from 1 to 11 without gaps, so checking both ends is enough.
        if (c.kind < kCtlCheckBox || c.kind > kCtlRText) {
            why = "dialog control kind " + std::to_string(c.kind);
            return false;
        }
        out.controls.push_back(std::move(c));
    }
    if (!r.Int32(out.initHandler)) {
        why = "dialog handler table";
        return false;
    }
    // The handlers stand behind all controls, in control order: two controls mean 4 bytes for
    // initHandler, then 8 here.
    for (TScriptControl& c : out.controls)
        if (!r.Int32(c.handler)) {
            why = "dialog handler table";
            return false;
        }
    return true;
}
