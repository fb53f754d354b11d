// Groups of phonebook entries: a name, the continuous-dial flag and a 4096-bit member set
// by display position; the phonebook's tag set is one too. The group file NAME.GRP is a
// plain array of 550-byte records.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "phonebook/phone_book_format.h"

inline constexpr int kMemberBytes = kMaxPhoneEntries / 8;

// Bit sets over display positions: bit i is bit (i & 7) of byte i >> 3. Positions outside
// 0..n-1 (0..4095 for the single-bit forms) are ignored.
void SetBit(uint8_t* set, int i);
void ClearBit(uint8_t* set, int i);
int TestBit(const uint8_t* set, int i);
int CountBits(const uint8_t* set, int n);
// Positions i..n-2 move up one, i becomes 0, the bit at n-1 is lost.
void InsertBit(uint8_t* set, int n, int i);
// Positions i+1..n-1 move down one, n-1 becomes 0.
void RemoveBit(uint8_t* set, int n, int i);

#pragma pack(push, 1)
struct TPhoneGroupBase {
    char name[36];
    int16_t continuous;
    uint8_t members[kMemberBytes];
};
#pragma pack(pop)

struct TPhoneGroup : TPhoneGroupBase {
    TPhoneGroup(); // empty name, continuous 0, no members

    int IsMember(int position) const { return TestBit(members, position); }
    void AddMember(int position) { SetBit(members, position); }
    void RemoveMember(int position) { ClearBit(members, position); }
    void ToggleMember(int position);
    void ClearMembers();
    void InsertPosition(int position) { InsertBit(members, kMaxPhoneEntries, position); }
    void RemovePosition(int position) { RemoveBit(members, kMaxPhoneEntries, position); }
    // Moves the members from their old display positions to the positions their records
    // have in the new index (after a sort).
    void RemapMembers(const int16_t* newIndex, const int16_t* oldIndex, int count);
    // The name up to its NUL, never past the field.
    std::string Name() const;
    void SetName(const std::string& name); // cut to 35 characters
};

inline constexpr size_t kPhoneGroupSize = 550;
static_assert(sizeof(TPhoneGroup) == kPhoneGroupSize);
static_assert(offsetof(TPhoneGroup, continuous) == 36);
static_assert(offsetof(TPhoneGroup, members) == 38);

// The open group file.
class TGroupBook {
public:
    TGroupBook() = default;
    ~TGroupBook() { Close(); }
    TGroupBook(const TGroupBook&) = delete;
    TGroupBook& operator=(const TGroupBook&) = delete;

    // Opens the file, creating it empty (owner-only) when missing. 1 or 0.
    int Open(const std::string& fileName);
    void Close();
    bool IsOpen() const { return file_ != nullptr; }
    int16_t Count() const { return count_; }

    // 1 when the record k was read or written, 0 when it could not be.
    int ReadGroup(int k, TPhoneGroup& group);
    int WriteGroup(int k, const TPhoneGroup& group);
    // Index of the first group of that name, ignoring case, or -1.
    int FindGroup(const std::string& name);
    // 1 with the group read; 0 (group untouched) when no group has that name.
    int GetGroup(const std::string& name, TPhoneGroup& group);
    // Appends the group unless one of that name exists. 1 when it was written.
    int AddGroup(const TPhoneGroup& group);
    // Removes the named group, moving its successors down. 1 when it was removed.
    int DeleteGroup(const std::string& name);
    // For every group: read, change the member set, write back. 1 when all were written.
    int InsertPositionInAll(int position);
    int RemovePositionInAll(int position);
    int RemapAll(const int16_t* newIndex, const int16_t* oldIndex, int count);

private:
    template <class F> int ForAll(F change);

    std::FILE* file_ = nullptr;
    std::string fileName_;
    int16_t count_ = 0;
};
