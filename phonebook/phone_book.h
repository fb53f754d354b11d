// The open phonebook: the entries file NAME.PHN (header, an index of 4096 record numbers in
// display order, 672-byte entry records) and its companions NAME.GRP (groups), NAME.ICD
// (icon images) and NAME.FAX (fax-send records). Entries are read on first use into a
// cache; deleted records are reused. Every write goes to the file at once and is checked.
#pragma once
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "phonebook/entry_icons.h"
#include "phonebook/phone_book_format.h"
#include "phonebook/phone_entry.h"
#include "phonebook/phone_group.h"

// Why a header and index cannot be used, as a message number; 0 when they can.
uint16_t PhoneBookIndexProblem(const TPhoneBookHeader& header, const int16_t* index);
// 0 when every text field of the entry ends within it, else the message number.
uint16_t CheckPhoneEntry(const TPhoneEntry& entry);

class TPhoneBook {
public:
    // defaultIcon: the program's icon, shown for entries without one of their own.
    explicit TPhoneBook(TIconHandle defaultIcon = nullptr);
    ~TPhoneBook();
    TPhoneBook(const TPhoneBook&) = delete;
    TPhoneBook& operator=(const TPhoneBook&) = delete;

    // Opens (creating when missing) the phonebook of that name with the extension "phn";
    // 1 on success. 0 when it cannot be created or opened, or is damaged; the book is then
    // closed and ErrorText says why.
    int OpenPhoneBook(const std::string& name);
    // Writes the header back and closes every file; all state is reset. 0 when the header
    // could not be written.
    int Close();
    bool IsOpen() const { return file_ != nullptr; }
    std::string FileName() const { return fileName_; }
    int16_t Count() const { return count_; }

    TPhoneEntry* EntryAt(int position);
    int GetEntry(int position, TPhoneEntry& destination);
    int PutEntry(int position, const TPhoneEntry& entry);
    // The record slot used (0-based), or -1 when the book is full or the write failed.
    int InsertEntry(const TPhoneEntry& entry, int position);
    int DeleteEntry(int position);
    int RemoveEntryFax(int position);
    int SortPhoneBook(const int16_t* fields, int fieldCount, int ascending);
    int PackPhoneBook();
    void TagMatching(TPhoneGroup& group, const char* text);
    TIconHandle EntryIcon(TPhoneEntry& entry);
    // Adds the counts to the entry of CurrentEntry() and writes it; 0 when there is none
    // or the write failed.
    int AddTransferCounts(int uploads, int downloads);

    TPhoneBookHeader& Header() { return header_; }
    int ReadHeader();
    int WriteHeader();
    void ResetIndex(bool write);
    int ReadIndex();
    int WriteIndex();
    int ReadRecord(int slot, TPhoneEntry& buffer);
    int WriteRecord(int slot, const TPhoneEntry& buffer);
    const int16_t* Index() const { return index_.data(); }

    TPhoneGroup& TagSet() { return tags_; }
    TGroupBook& Groups() { return groups_; }
    TIconDatabase* IconFile() { return icons_.get(); }
    TFaxDatabase* FaxFile() { return fax_.get(); }
    const TIconHandle& DefaultIcon() const { return defaultIcon_; }

    // The message of the last failure; WriteFailed: a write failed (also one of the group
    // file, after which the operation itself may have succeeded). OpenPhoneBook clears both.
    const std::string& ErrorText() const { return error_; }
    bool WriteFailed() const { return writeFailed_; }

private:
    void ResetState();
    bool Fail(uint16_t messageId, const std::string& detail = {});
    bool FailWrite();
    bool Seek(long offset);
    // Stores the image of the entry's icon in the icon file; ICONRECORD 0 when it has none.
    void StoreIcon(TPhoneEntry& entry);
    void DeleteFax(TPhoneEntry& entry);
    TPhoneEntry* Cached(int record);

    TPhoneBookHeader header_;
    TGroupBook groups_;
    TPhoneGroup tags_;
    TIconHandle defaultIcon_;
    std::array<int16_t, kMaxPhoneEntries> index_{};
    std::array<std::unique_ptr<TPhoneEntry>, kMaxPhoneEntries> cache_;
    std::FILE* file_ = nullptr;
    std::string fileName_;
    int16_t count_ = 0;
    std::unique_ptr<TIconDatabase> icons_;
    std::unique_ptr<TFaxDatabase> fax_;
    std::string error_;
    bool writeFailed_ = false;
};

// The display position of the entry of the current connection; -1 when none.
int16_t& CurrentEntry();
// The program's one phonebook (null until the terminal window makes it).
TPhoneBook* ProgramPhoneBook();
void SetProgramPhoneBook(TPhoneBook* book);
// Opens the configured phonebook, else zvwin.phn in the start folder, unless book is open.
bool OpenDefaultPhoneBook(TPhoneBook& book);
