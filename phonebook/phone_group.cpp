/*
 * Keeps named groups of phonebook entries in a file of fixed-size records, each holding its
 * members as a set with one bit per entry position. TGroupBook reads and writes whole records by
 * index, going back to the file each time instead of keeping groups in memory. Since members are
 * positions, an insertion, removal or reorder in the phonebook has to be followed by the matching
 * InAll call or RemapAll.
 */
#include "phonebook/phone_group.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/sys/file_stream.h"
#include "platform/sys/host_files.h"

namespace {
bool InRange(int i, int n) {
    return i >= 0 && i < n;
}
} // namespace

// Entry i is bit i & 7 of byte i >> 3, so 13 is bit 5 of byte 1. Outside the range nothing
// happens.
void SetBit(uint8_t* set, int i) {
    if (InRange(i, kMaxPhoneEntries))
        set[i >> 3] = uint8_t(set[i >> 3] | (1u << (i & 7)));
}

void ClearBit(uint8_t* set, int i) {
    if (InRange(i, kMaxPhoneEntries))
        set[i >> 3] = uint8_t(set[i >> 3] & ~(1u << (i & 7)));
}

int TestBit(const uint8_t* set, int i) {
    return InRange(i, kMaxPhoneEntries) ? (set[i >> 3] >> (i & 7)) & 1 : 0;
}

int CountBits(const uint8_t* set, int n) {
    int count = 0;
    for (int i = 0; i < n && i < kMaxPhoneEntries; ++i)
        count += TestBit(set, i);
    return count;
}

// n counts the new position too, and the old bit n - 1 drops out. Running from the top reads each
// bit before it is overwritten: with n = 5 and i = 1, {1, 3} becomes {2, 4}.
void InsertBit(uint8_t* set, int n, int i) {
    if (n > kMaxPhoneEntries || !InRange(i, n))
        return;
    for (int k = n - 1; k > i; --k)
        TestBit(set, k - 1) ? SetBit(set, k) : ClearBit(set, k);
    ClearBit(set, i);
}

// Here n is the count before the removal, and the walk goes upward: with n = 5 and i = 1, {1, 2,
// 4} becomes {1, 3}.
void RemoveBit(uint8_t* set, int n, int i) {
    if (n > kMaxPhoneEntries || !InRange(i, n))
        return;
    for (int k = i; k < n - 1; ++k)
        TestBit(set, k + 1) ? SetBit(set, k) : ClearBit(set, k);
    ClearBit(set, n - 1);
}

TPhoneGroup::TPhoneGroup() {
    std::memset(static_cast<TPhoneGroupBase*>(this), 0, sizeof(TPhoneGroupBase));
}

void TPhoneGroup::ToggleMember(int position) {
    IsMember(position) ? RemoveMember(position) : AddMember(position);
}

void TPhoneGroup::ClearMembers() {
    std::memset(members, 0, sizeof members);
}

// A member at old position p moves to the q where the new order holds the same number: with
// oldIndex {10, 11, 12} and newIndex {12, 10, 11}, member 0 becomes 1. The separate result keeps
// moved bits from being moved again; members without a match are dropped.
void TPhoneGroup::RemapMembers(const int16_t* newIndex, const int16_t* oldIndex, int count) {
    uint8_t result[kMemberBytes] = {};
    for (int p = 0; p < count && p < kMaxPhoneEntries; ++p) {
        if (!IsMember(p))
            continue;
        for (int q = 0; q < count && q < kMaxPhoneEntries; ++q) {
            if (newIndex[q] == oldIndex[p]) {
                SetBit(result, q);
                break;
            }
        }
    }
    std::memcpy(members, result, sizeof members);
}

std::string TPhoneGroup::Name() const {
    return std::string(name, strnlen(name, sizeof name));
}

void TPhoneGroup::SetName(const std::string& text) {
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text.data(), std::min(text.size(), sizeof name - 1));
}

int TGroupBook::Open(const std::string& fileName) {
    Close();
    // Opening with "w+b" would empty an existing file, so it only creates a missing one, which is
    // then reopened with "r+b".
    if (!hostfs::FileExists(fileName)) {
        std::FILE* created = hostfs::OpenPrivateStream(fileName, "w+b");
        if (!created || std::fclose(created) != 0)
            return 0;
    }
    file_ = hostfs::OpenPrivateStream(fileName, "r+b");
    if (!file_)
        return 0;
    fileName_ = fileName;
    count_ = int16_t(
        std::min<int64_t>(hostfs::FileStamp(fileName).size / int64_t(kPhoneGroupSize), 0x7FFF));
    return 1;
}

void TGroupBook::Close() {
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    fileName_.clear();
    count_ = 0;
}

int TGroupBook::ReadGroup(int k, TPhoneGroup& group) {
    if (!file_ || k < 0 || std::fseek(file_, long(k) * long(kPhoneGroupSize), SEEK_SET) != 0)
        return 0;
    // Reading into a local first leaves the caller's group unchanged when the record can't be
    // read.
    TPhoneGroup read;
    if (std::fread(static_cast<TPhoneGroupBase*>(&read), kPhoneGroupSize, 1, file_) != 1)
        return 0;
    read.name[sizeof read.name - 1] = '\0';
    group = read;
    return 1;
}

// k may equal the count, which is how AddGroup appends. The flush puts the record in the file
// before DeleteGroup shortens it by name.
int TGroupBook::WriteGroup(int k, const TPhoneGroup& group) {
    if (!file_ || k < 0 || std::fseek(file_, long(k) * long(kPhoneGroupSize), SEEK_SET) != 0)
        return 0;
    return std::fwrite(static_cast<const TPhoneGroupBase*>(&group), kPhoneGroupSize, 1, file_) ==
               1 &&
           std::fflush(file_) == 0;
}

int TGroupBook::FindGroup(const std::string& name) {
    TPhoneGroup g;
    for (int k = 0; k < count_; ++k)
        if (ReadGroup(k, g) && hostfs::EqualsIgnoringCase(g.Name(), name))
            return k;
    return -1;
}

int TGroupBook::GetGroup(const std::string& name, TPhoneGroup& group) {
    const int k = FindGroup(name);
    return k >= 0 && ReadGroup(k, group);
}

int TGroupBook::AddGroup(const TPhoneGroup& group) {
    if (!file_ || FindGroup(group.Name()) >= 0 || count_ == 0x7FFF)
        return 0;
    if (!WriteGroup(count_, group))
        return 0;
    ++count_;
    return 1;
}

int TGroupBook::DeleteGroup(const std::string& name) {
    const int k = FindGroup(name);
    if (k < 0)
        return 0;
    TPhoneGroup g;
    // Moves the later records down in ascending order, each read before it is overwritten:
    // deleting 1 of 0-3 copies 2 to 1 and 3 to 2.
    for (int j = k + 1; j < count_; ++j)
        if (!ReadGroup(j, g) || !WriteGroup(j - 1, g))
            return 0;
    --count_;
    std::error_code ec;
    std::filesystem::resize_file(fileName_, uintmax_t(count_) * kPhoneGroupSize, ec);
    return ec ? 0 : 1;
}

// A group that can't be read is skipped and the others are still changed, so a result of 0 can
// mean a partly updated file.
template <class F> int TGroupBook::ForAll(F change) {
    int ok = 1;
    TPhoneGroup g;
    for (int k = 0; k < count_; ++k) {
        if (!ReadGroup(k, g)) {
            ok = 0;
            continue;
        }
        change(g);
        ok &= WriteGroup(k, g);
    }
    return ok;
}

int TGroupBook::InsertPositionInAll(int position) {
    return ForAll([&](TPhoneGroup& g) { g.InsertPosition(position); });
}

int TGroupBook::RemovePositionInAll(int position) {
    return ForAll([&](TPhoneGroup& g) { g.RemovePosition(position); });
}

int TGroupBook::RemapAll(const int16_t* newIndex, const int16_t* oldIndex, int count) {
    return ForAll([&](TPhoneGroup& g) { g.RemapMembers(newIndex, oldIndex, count); });
}
