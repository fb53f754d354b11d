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
    // The n entries in order, as PutDroppingOldest one by one; how many went.
    size_t PutAllDroppingOldest(const T* v, size_t n) {
        // Entries a longer block pushes out at once are never stored.
        size_t gone = 0;
        if (n > cap_) {
            gone = n - cap_;
            v += gone;
            n = cap_;
        }
        const size_t over = items_.size() + n > cap_ ? items_.size() + n - cap_ : 0;
        items_.erase(items_.begin(), items_.begin() + std::ptrdiff_t(over));
        items_.insert(items_.end(), v, v + n);
        return gone + over;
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
