/*
 * Fills the read-ahead block from the port and hands back its unused part.
 */
#include "transfer/line_read_ahead.h"

#include <algorithm>

#include "ports/abstract_port.h"

bool TLineReadAhead::Refill(TAbstractPort& port) {
    start_ = 0;
    // A negative ReadBlock result counts as nothing read.
    end_ = size_t(std::max(port.ReadBlock(bytes_.data(), int16_t(kCapacity)), 0));
    return end_ > 0;
}

std::string TLineReadAhead::TakeRest() {
    std::string rest(reinterpret_cast<const char*>(bytes_.data()) + start_, end_ - start_);
    Clear();
    return rest;
}
