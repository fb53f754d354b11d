// Member sets and the group file: bits shift with the positions, names are unique ignoring
// case, a deleted group's successors move down and the file shrinks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "phonebook/phone_group.h"
#include "platform/sys/host_files.h"
#include "tests/support/scratch_dir.h"

namespace {

// Checks the member bits of a group and the file that holds a book of groups, comparing sets as
// rising lists of positions. Group builds the input, and Bits reads it back through IsMember over
// the whole range below kMaxPhoneEntries, so a stray bit anywhere fails a comparison. The first
// two tests work in memory, the other two on files in a scratch directory. The long book test is
// one running sequence: each step relies on the groups the steps before it left.
std::vector<int> Bits(const TPhoneGroup& g) {
    std::vector<int> on;
    for (int i = 0; i < kMaxPhoneEntries; ++i)
        if (g.IsMember(i))
            on.push_back(i);
    return on;
}

TPhoneGroup Group(const std::string& name, std::vector<int> members = {}) {
    TPhoneGroup g;
    g.SetName(name);
    for (int m : members)
        g.AddMember(m);
    return g;
}

TEST(PhoneGroup, BitSets) {
    struct TCase {
        const char* what;
        std::vector<int> before;
        void (*change)(TPhoneGroup&);
        std::vector<int> after;
    };
    // An insert moves members at or above the position up by one; a removal drops the position and
    // moves higher ones down. In the first case 0 becomes 1, while 4095 would become 4096, outside
    // the set, and is lost.
    const std::vector<TCase> cases = {
        {"insert at 0", {0, 4095}, [](TPhoneGroup& g) { g.InsertPosition(0); }, {1}},
        {"insert in the middle", {3, 5}, [](TPhoneGroup& g) { g.InsertPosition(4); }, {3, 6}},
        {"remove at 0", {0, 5}, [](TPhoneGroup& g) { g.RemovePosition(0); }, {4}},
        {"remove the last", {4094, 4095}, [](TPhoneGroup& g) { g.RemovePosition(4095); }, {4094}},
        {"toggle", {7}, [](TPhoneGroup& g) { g.ToggleMember(7), g.ToggleMember(8); }, {8}},
        {"clear", {1, 2, 3}, [](TPhoneGroup& g) { g.ClearMembers(); }, {}},
        {"outside is ignored",
         {2},
         [](TPhoneGroup& g) { g.AddMember(4096), g.AddMember(-1); },
         {2}},
    };
    for (const TCase& c : cases) {
        TPhoneGroup g = Group("g", c.before);
        // Changing the bits must leave the name and this flag as they were.
        g.continuous = 1;
        c.change(g);
        EXPECT_EQ(Bits(g), c.after) << c.what;
        EXPECT_EQ(g.Name(), "g") << c.what;
        EXPECT_EQ(+g.continuous, 1) << c.what;
    }
    TPhoneGroup g = Group("g", {3, 8, 4095});
    // The second argument limits the count to positions below it, so 4095 leaves out member 4095
    // and gives 2.
    EXPECT_EQ(CountBits(g.members, 4096), 3);
    EXPECT_EQ(CountBits(g.members, 4095), 2);
}

TEST(PhoneGroup, RemapFollowsTheRecords) {
    // Four entries sorted in reverse: the group of positions 0 and 1 holds 3 and 2.
    const int16_t before[] = {1, 2, 3, 4};
    // Position 0 held record 1, now at position 3; position 1 held record 2, now at position 2.
    const int16_t after[] = {4, 3, 2, 1};
    TPhoneGroup g = Group("g", {0, 1});
    g.RemapMembers(after, before, 4);
    EXPECT_EQ(Bits(g), (std::vector<int>{2, 3}));
}

TEST(GroupBook, AddFindDeleteAndTheFile) {
    TScratchDir dir;
    const std::string path = dir.File("book.grp");
    TGroupBook book;
    ASSERT_EQ(book.Open(path), 1);
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(book.AddGroup(Group("First", {1})), 1);
    EXPECT_EQ(book.AddGroup(Group("Second", {2})), 1);
    EXPECT_EQ(book.AddGroup(Group("SECOND", {9})), 0); // the name exists, ignoring case
    EXPECT_EQ(book.AddGroup(Group("Third", {3})), 1);
    EXPECT_EQ(book.Count(), 3);
    EXPECT_EQ(book.FindGroup("third"), 2);
    // The group starts with contents of its own, to show that a failed lookup leaves it alone.
    TPhoneGroup g = Group("untouched", {42});
    EXPECT_EQ(book.GetGroup("nothing", g), 0);
    EXPECT_EQ(g.Name(), "untouched");
    ASSERT_EQ(book.GetGroup("second", g), 1);
    EXPECT_EQ(Bits(g), std::vector<int>{2});

    EXPECT_EQ(book.DeleteGroup("Second"), 1);
    EXPECT_EQ(book.Count(), 2);
    // Two groups of 550 bytes each remain.
    EXPECT_EQ(hostfs::FileStamp(path).size, 1100);
    ASSERT_EQ(book.ReadGroup(1, g), 1);
    EXPECT_EQ(g.Name(), "Third");

    // Member 1 of First becomes 2; the removal below undoes the shift in all groups, so Third has
    // 3 again after reopening.
    EXPECT_EQ(book.InsertPositionInAll(0), 1);
    ASSERT_EQ(book.GetGroup("first", g), 1);
    EXPECT_EQ(Bits(g), std::vector<int>{2});
    EXPECT_EQ(book.RemovePositionInAll(0), 1);
    book.Close();

    // Reopened, the groups are there.
    ASSERT_EQ(book.Open(path), 1);
    EXPECT_EQ(book.Count(), 2);
    ASSERT_EQ(book.GetGroup("THIRD", g), 1);
    EXPECT_EQ(Bits(g), std::vector<int>{3});
}

TEST(GroupBook, NameWithoutItsEndIsReadWithinTheField) {
    TScratchDir dir;
    const std::string path = dir.File("bad.grp");
    std::string record(550, 'A'); // a name of 36 letters and no NUL
    ASSERT_TRUE(hostfs::WriteFileAtomically(path, record));
    TGroupBook book;
    ASSERT_EQ(book.Open(path), 1);
    TPhoneGroup g;
    // 35 letters are the most that a field of 36 can hold with a closing NUL.
    ASSERT_EQ(book.ReadGroup(0, g), 1);
    EXPECT_EQ(g.Name(), std::string(35, 'A'));
    EXPECT_EQ(book.ReadGroup(1, g), 0); // past the end
}

} // namespace
