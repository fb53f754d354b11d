// A fixed-capacity byte ring. A put into a full queue succeeds and drops the oldest byte.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class TByteQueue {
public:
    explicit TByteQueue(size_t capacity) : buffer_(capacity + 1) {}

    void Put(uint8_t byte);
    // The oldest byte; 0 (and nothing changes) when the queue is empty.
    uint8_t Get();
    size_t Count() const;
    size_t Free() const { return Capacity() - Count(); }
    size_t Capacity() const { return buffer_.size() - 1; }
    void Clear() { head_ = tail_; }

private:
    std::vector<uint8_t> buffer_; // capacity + 1 slots
    size_t head_ = 0;             // the slot before the oldest byte
    size_t tail_ = 0;             // the newest byte
};
