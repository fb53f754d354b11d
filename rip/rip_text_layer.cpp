#include "rip/rip_text_layer.h"

namespace rip {

// Placeholder until the text layer lands: text is dropped.
TRipTextLayer::TRipTextLayer(TRipCanvas& canvas, TRipTextHost& host)
    : canvas_(canvas), host_(host) {}
void TRipTextLayer::Interpret(uint8_t) {}
bool TRipTextLayer::InCsiParameters() const {
    return false;
}
int TRipTextLayer::TakeQueryParameter() {
    return 0;
}
void TRipTextLayer::DefineTextWindow(int, int, int, int, bool, int, bool) {}
void TRipTextLayer::Reset() {}
void TRipTextLayer::Flush() {}
void TRipTextLayer::Home() {}
void TRipTextLayer::EraseToEndOfRow() {}
void TRipTextLayer::ClearWindow() {}
int TRipTextLayer::Column() const {
    return 0;
}
int TRipTextLayer::Row() const {
    return 0;
}
int TRipTextLayer::Columns() const {
    return 80;
}
int TRipTextLayer::Rows() const {
    return 43;
}
TRipRect TRipTextLayer::PixelRect() const {
    return {};
}

} // namespace rip
