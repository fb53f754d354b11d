/*
 * Keeps script strings in numbered records that are counted by their holders and reused through a
 * free list. New hands out a record with no references, so the caller must add one; the Release
 * that drops the last returns the handle for reuse. Handles are tested on each use, and a dead one
 * reads as empty text. TStringRef ties one reference to a scope.
 */
#include "script/runtime/script_string.h"

namespace {
const std::string kEmpty;
}

uint32_t TScriptStringPool::New(std::string_view text) {
    if (free_.empty()) {
        const size_t first = records_.size();
        records_.resize(first + kBlockRecords);
        // Pushed highest first, so the lowest handle is taken first: 42 down to 1, then New
        // returns 1.
        for (size_t i = records_.size(); i > first; --i)
            free_.push_back(uint32_t(i));
    }
    const uint32_t h = free_.back();
    free_.pop_back();
    TRecord& r = records_[h - 1];
    r.refs = 0;
    r.live = true;
    r.text.assign(text.substr(0, text.find('\0')));
    ++live_;
    return h;
}

bool TScriptStringPool::Valid(uint32_t handle) const {
    return handle != 0 && handle <= records_.size() && records_[handle - 1].live;
}

void TScriptStringPool::AddRef(uint32_t handle) {
    if (Valid(handle))
        ++records_[handle - 1].refs;
}

void TScriptStringPool::Release(uint32_t handle) {
    if (!Valid(handle))
        return;
    TRecord& r = records_[handle - 1];
    if (--r.refs > 0)
        return;
    r.live = false;
    r.refs = 0;
    // Swapping gives the memory back, which clear() need not do.
    std::string().swap(r.text);
    free_.push_back(handle);
    --live_;
}

const std::string& TScriptStringPool::Text(uint32_t handle) const {
    return Valid(handle) ? records_[handle - 1].text : kEmpty;
}

int32_t TScriptStringPool::References(uint32_t handle) const {
    return Valid(handle) ? records_[handle - 1].refs : 0;
}

TStringRef& TStringRef::operator=(TStringRef&& o) noexcept {
    if (this != &o) {
        Reset();
        pool_ = o.pool_;
        handle_ = o.Detach();
    }
    return *this;
}

const std::string& TStringRef::Text() const {
    return pool_ ? pool_->Text(handle_) : kEmpty;
}

void TStringRef::Reset() {
    if (pool_ && handle_)
        pool_->Release(handle_);
    handle_ = 0;
}
