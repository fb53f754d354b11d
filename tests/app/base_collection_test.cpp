/*
 * Checks growth, order and ownership in the collection. Items report their ids to the fixture's
 * vector when deleted, which tells removal from deletion and shows the order of deletion. The
 * vector belongs to the fixture, so it outlives the collections that the tests create.
 */
#include "app/base_collection.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// An item that notes its deletion.
struct TNoted : TCollectionItem {
    TNoted(int id, std::vector<int>& deleted) : id(id), deleted(deleted) {}
    ~TNoted() override { deleted.push_back(id); }
    int id;
    std::vector<int>& deleted;
};

class CollectionTest : public ::testing::Test {
protected:
    std::vector<int> deleted;
    TNoted* Item(int id) { return new TNoted(id, deleted); }
    static std::vector<int> Ids(const TCollection<TNoted>& c) {
        std::vector<int> ids;
        for (int i = 0; i < c.Count(); ++i)
            ids.push_back(c.At(i)->id);
        return ids;
    }
};

TEST_F(CollectionTest, GrowsByDelta) {
    TCollection<TNoted> c(0, 5);
    EXPECT_EQ(c.Limit(), 0);
    ASSERT_TRUE(c.Insert(Item(0)));
    EXPECT_EQ(c.Limit(), 5);
    for (int i = 1; i < 6; ++i)
        ASSERT_TRUE(c.Insert(Item(i)));
    EXPECT_EQ(c.Limit(), 10);
    EXPECT_EQ(Ids(c), (std::vector<int>{0, 1, 2, 3, 4, 5}));

    TCollection<TNoted> fixed(1, 0); // no delta: full is full
    ASSERT_TRUE(fixed.Insert(Item(10)));
    // A refused item still belongs to the caller, who deletes it below.
    TNoted* refused = Item(11);
    EXPECT_FALSE(fixed.Insert(refused));
    EXPECT_EQ(fixed.Count(), 1);
    delete refused;
}

TEST_F(CollectionTest, InsertRemoveAndFreeKeepOrder) {
    auto* c = new TCollection<TNoted>(10, 10);
    for (int i = 0; i < 3; ++i)
        c->Insert(Item(i));
    TNoted* middle = Item(7);
    ASSERT_TRUE(c->AtInsert(1, middle));
    // Index 9 lies beyond the four items, so the insertion is refused and middle is still in the
    // list just once.
    EXPECT_FALSE(c->AtInsert(9, middle));
    EXPECT_EQ(Ids(*c), (std::vector<int>{0, 7, 1, 2}));
    EXPECT_EQ(c->IndexOf(middle), 1);

    c->Remove(middle); // not deleted
    EXPECT_EQ(c->IndexOf(middle), -1);
    EXPECT_TRUE(deleted.empty());
    c->Remove(middle); // not in the collection: nothing changes
    EXPECT_EQ(Ids(*c), (std::vector<int>{0, 1, 2}));
    delete middle;
    deleted.clear();

    TNoted* first = c->At(0);
    c->AtRemove(0);
    EXPECT_EQ(Ids(*c), (std::vector<int>{1, 2}));
    delete first;
    c->AtFree(1);
    EXPECT_EQ(Ids(*c), (std::vector<int>{1}));
    // Item 0 was deleted by hand after AtRemove, item 2 by AtFree itself.
    EXPECT_EQ(deleted, (std::vector<int>{0, 2}));
    c->AtRemove(5); // out of range: nothing
    EXPECT_EQ(c->At(5), nullptr);

    c->Insert(Item(3));
    // A null pointer takes a slot like an item, so the slots are now 1, 3, null, 4.
    c->Insert(nullptr);
    c->Insert(Item(4));
    deleted.clear();
    delete c; // last slot first, the null one skipped
    EXPECT_EQ(deleted, (std::vector<int>{4, 3, 1}));
}

TEST_F(CollectionTest, LimitIsCappedAndNeverBelowCount) {
    TCollection<TNoted> c(0, 16380);
    for (int i = 0; i < 3; ++i)
        c.Insert(Item(i));
    ASSERT_TRUE(c.SetLimit(20));
    // Asking for less than the three items held succeeds but leaves the limit at 20.
    ASSERT_TRUE(c.SetLimit(2));
    EXPECT_EQ(c.Limit(), 20);
    ASSERT_TRUE(c.SetLimit(20000));
    EXPECT_EQ(c.Limit(), TBaseCollection::kMaxItems);

    while (c.Count() < TBaseCollection::kMaxItems)
        ASSERT_TRUE(c.Insert(Item(c.Count())));
    TNoted* extra = Item(-1);
    EXPECT_FALSE(c.Insert(extra));
    EXPECT_EQ(c.Count(), 16380);
    delete extra;
    c.FreeAll();
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.Limit(), TBaseCollection::kMaxItems);
    // The 16380 items freed by FreeAll and the refused one deleted by hand.
    EXPECT_EQ(deleted.size(), 16381u);
}

} // namespace
