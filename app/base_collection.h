// Growable arrays of pointers to heap objects that the collection owns: TBaseCollection,
// and TCollection<T>, the typed layer that the program's lists (font faces and sizes,
// desktop patterns, script events, watch entries, file lists) are made of.
#pragma once
#include <cstdint>
#include <memory>
#include <type_traits>

// An object a collection can own: the collection deletes it through this destructor.
class TCollectionItem {
public:
    virtual ~TCollectionItem() = default;
};

class TBaseCollection {
public:
    // The array never has more slots than this (65520 bytes of 32-bit pointers).
    static constexpr int kMaxItems = 16380;

    // No items; the array is made with SetLimit(limit).
    TBaseCollection(int limit, int delta);
    // Deletes every item, then the array.
    virtual ~TBaseCollection();
    TBaseCollection(const TBaseCollection&) = delete;
    TBaseCollection& operator=(const TBaseCollection&) = delete;

    // Index of the first slot holding exactly item, else -1.
    virtual int IndexOf(const TCollectionItem* item) const;
    // Appends; false when the array cannot grow.
    virtual bool Insert(TCollectionItem* item) { return AtInsert(count_, item); }
    // Resizes the array to limit slots (at most kMaxItems, never below the count); false
    // when the memory cannot be had, the collection then unchanged.
    virtual bool SetLimit(int limit);

    // Inserts at index (0 to Count()), shifting the later items up.
    bool AtInsert(int index, TCollectionItem* item);
    // Removes the pointer at index (0 to Count() - 1) without deleting the item.
    void AtRemove(int index);
    // Removes and deletes the item at index.
    void AtFree(int index);
    // Removes the item without deleting it; an item not in the collection is left alone.
    void Remove(const TCollectionItem* item);
    // Deletes every item, last slot first; the array stays.
    void FreeAll();

    TCollectionItem* At(int index) const {
        return index >= 0 && index < count_ ? items_[index] : nullptr;
    }
    int Count() const { return count_; }
    int Limit() const { return limit_; }
    int Delta() const { return delta_; }

private:
    std::unique_ptr<TCollectionItem*[]> items_;
    int limit_ = 0;
    int count_ = 0;
    int delta_;
};

// A collection of T, which derives from TCollectionItem.
template <class T> class TCollection : public TBaseCollection {
    static_assert(std::is_base_of_v<TCollectionItem, T>, "collection items are TCollectionItems");

public:
    TCollection(int limit, int delta) : TBaseCollection(limit, delta) {}

    T* At(int index) const { return static_cast<T*>(TBaseCollection::At(index)); }
    T* operator[](int index) const { return At(index); }
};
