// Phonebook files (.phn) from outside: a file either opens or is refused; one that opens
// gives every entry with its texts ending within their fields, survives a sort, a delete
// and an insert, and reopens after a pack.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>

#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "phonebook/phone_book.h"
#include "platform/sys/host_files.h"

namespace {

namespace fs = std::filesystem;

// One folder per process, removed at exit.
const fs::path& Folder() {
    return FuzzFolder("phn");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::error_code ec;
    for (const char* ext : {"phn", "grp", "icd", "fax", "$$$"})
        fs::remove(Folder() / (std::string("book.") + ext), ec);
    const std::string path = (Folder() / "book.phn").string();
    FuzzCheck(hostfs::WriteFileAtomically(path, data, size));

    TPhoneBook book;
    if (!book.OpenPhoneBook(path)) {
        FuzzCheck(!book.IsOpen() && book.Count() == 0 && book.EntryAt(0) == nullptr);
        return 0;
    }
    for (int p = 0; p < book.Count(); ++p) {
        const TPhoneEntry* e = book.EntryAt(p);
        FuzzCheck(e != nullptr && CheckPhoneEntry(*e) == 0);
        char text[kFieldTextSize];
        for (int f = 0; f < kClipboardFields; ++f)
            FuzzCheck(GetFieldText(*e, f, text) < int(kFieldTextSize));
    }
    const int16_t fields[] = {0, 10, 16};
    FuzzCheck(book.SortPhoneBook(fields, 3, 1) == 1);
    const int count = book.Count();
    if (count > 0)
        FuzzCheck(book.DeleteEntry(count / 2) == 1);
    if (book.Count() < kMaxPhoneEntries)
        FuzzCheck(book.InsertEntry(TPhoneEntry(), 0) >= 0);
    const int after = book.Count();
    FuzzCheck(book.PackPhoneBook() == 1);
    FuzzCheck(book.Close() == 1);
    FuzzCheck(book.OpenPhoneBook(path) == 1 && book.Count() == after);
    return 0;
}
