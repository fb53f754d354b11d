/*
 * A ring whose indices both advance before they touch a slot, so the slot at head_ never holds a
 * queued byte.
 */
#include "ports/byte_queue.h"

void TByteQueue::Put(uint8_t byte) {
    tail_ = (tail_ + 1) % buffer_.size();
    if (tail_ == head_)
        head_ = (head_ + 1) % buffer_.size();
    buffer_[tail_] = byte;
}

uint8_t TByteQueue::Get() {
    if (head_ == tail_)
        return 0;
    head_ = (head_ + 1) % buffer_.size();
    return buffer_[head_];
}

size_t TByteQueue::Count() const {
    return tail_ >= head_ ? tail_ - head_ : buffer_.size() - head_ + tail_;
}
