/*
 * Holds an array of owned pointers that grows in steps of delta. Growth goes through SetLimit, and
 * AtInsert and AtRemove shift the items so that the used slots stay together. Removing hands the
 * item back to the caller, while freeing deletes it.
 */
#include "app/base_collection.h"

#include <algorithm>
#include <new>

TBaseCollection::TBaseCollection(int limit, int delta) : delta_(delta) {
    SetLimit(limit);
}

TBaseCollection::~TBaseCollection() {
    // The items must go first: SetLimit does nothing for a limit below the count.
    FreeAll();
    SetLimit(0);
}

int TBaseCollection::IndexOf(const TCollectionItem* item) const {
    for (int i = 0; i < count_; ++i) {
        if (items_[i] == item)
            return i;
    }
    return -1;
}

bool TBaseCollection::SetLimit(int limit) {
    if (limit < count_)
        return true;
    limit = std::min(limit, kMaxItems);
    if (limit == limit_)
        return true;
    std::unique_ptr<TCollectionItem*[]> items;
    if (limit > 0) {
        items.reset(new (std::nothrow) TCollectionItem*[size_t(limit)]);
        if (!items)
            return false;
        // The old array is replaced only after the copy, so a failed allocation loses nothing.
        std::copy(items_.get(), items_.get() + count_, items.get());
    }
    items_ = std::move(items);
    limit_ = limit;
    return true;
}

bool TBaseCollection::AtInsert(int index, TCollectionItem* item) {
    if (index < 0 || index > count_)
        return false;
    // The count is tested again because SetLimit also succeeds without making room, as with a
    // delta of 0 or at kMaxItems.
    if (count_ >= limit_ && (!SetLimit(count_ + delta_) || count_ >= limit_))
        return false;
    std::copy_backward(items_.get() + index, items_.get() + count_, items_.get() + count_ + 1);
    items_[index] = item;
    ++count_;
    return true;
}

void TBaseCollection::AtRemove(int index) {
    if (index < 0 || index >= count_)
        return;
    --count_;
    std::copy(items_.get() + index + 1, items_.get() + count_ + 1, items_.get() + index);
}

void TBaseCollection::AtFree(int index) {
    TCollectionItem* item = At(index);
    if (index < 0 || index >= count_)
        return;
    AtRemove(index);
    delete item;
}

void TBaseCollection::Remove(const TCollectionItem* item) {
    AtRemove(IndexOf(item));
}

void TBaseCollection::FreeAll() {
    for (int i = count_ - 1; i >= 0; --i)
        delete items_[i];
    count_ = 0;
}
