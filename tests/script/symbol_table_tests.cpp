// Chained name tables: lookups through the index agree with the chains at every size.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/compiler/symbol_table.h"

using namespace zvscript;

namespace {

struct TAdded {
    std::string name;
    int* payload;
};

} // namespace

// A table grown past the size at which lookups go through the index: every name finds its
// newest entry, a later Add shadows an earlier one, and iteration still runs bucket by
// bucket, each chain newest first.
TEST(ScriptSymbolTable, IndexAgreesWithTheChains) {
    static int values[200];
    for (const int count : {1, 5, 15, 16, 17, 40, 200}) {
        TSymbolTable<int> table(11, false);
        std::vector<TAdded> added;
        for (int i = 0; i < count; ++i) {
            // Every third name repeats an earlier one.
            const std::string name = "N" + std::to_string(i % 3 == 2 ? i / 2 : i);
            table.Add(name, &values[i]);
            added.push_back({name, &values[i]});
            for (const TAdded& a : added) {
                const auto newest = std::find_if(added.rbegin(), added.rend(),
                                                 [&](const TAdded& b) { return b.name == a.name; });
                ASSERT_EQ(table.Find(a.name), newest->payload) << count << " " << a.name;
                ASSERT_TRUE(table.Contains(a.name));
            }
            ASSERT_EQ(table.Find("MISSING"), nullptr);
            ASSERT_FALSE(table.Contains("N999"));
        }
        std::vector<int*> expected;
        for (uint16_t bucket = 0; bucket < 11; ++bucket)
            for (auto a = added.rbegin(); a != added.rend(); ++a)
                if (TAbsSymbolTable::Hash(a->name) % 11 == bucket)
                    expected.push_back(a->payload);
        std::vector<int*> visited;
        table.ForEach([&](const std::string&, int* p) { visited.push_back(p); });
        EXPECT_EQ(visited, expected) << count;
        table.Clear();
        EXPECT_EQ(table.Find(added.front().name), nullptr);
        table.Add("AGAIN", &values[0]);
        EXPECT_EQ(table.Find("AGAIN"), &values[0]);
    }
}

TEST(ScriptSymbolTable, EmptyTableFindsNothing) {
    TSymbolTable<int> table(53, false);
    EXPECT_EQ(table.Find("A"), nullptr);
    EXPECT_FALSE(table.Contains(""));
    int visits = 0;
    table.ForEach([&](const std::string&, int*) { ++visits; });
    EXPECT_EQ(visits, 0);
}
