// The executor's input queues: first in, first out, growing from a start size up to a cap.
#pragma once
#include <cstddef>
#include <deque>

template <class T> class TInputQueue {
public:
    explicit TInputQueue(size_t cap) : cap_(cap) {}

    // False when the queue is full (the entry is not stored).
    bool Put(T v) {
        if (items_.size() >= cap_)
            return false;
        items_.push_back(std::move(v));
        return true;
    }
    // A full queue gives up its oldest entry; true when one went.
    bool PutDroppingOldest(T v) {
        const bool full = items_.size() >= cap_;
        if (full)
            items_.pop_front();
        items_.push_back(std::move(v));
        return full;
    }
    bool Take(T& out) {
        if (items_.empty())
            return false;
        out = std::move(items_.front());
        items_.pop_front();
        return true;
    }
    bool Empty() const { return items_.empty(); }
    size_t Size() const { return items_.size(); }
    size_t Cap() const { return cap_; }
    void Clear() { items_.clear(); }

private:
    size_t cap_;
    std::deque<T> items_;
};
