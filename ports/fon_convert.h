// The DOS phonebook conversion: phonebooks of the older DOS editions (*.fon, four layouts
// told apart by their size and first record) become phonebook files, created new or
// appended to. The engine has no window: it reports, asks and shows its progress through
// a TFonConvertHost, which the library's dialogs (FonConvert) or a test provide.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "phonebook/phone_entry.h"

// What to do with a target phonebook that exists already.
enum class TExistingTarget { kReplace, kAppend, kCancel };

class TFonConvertHost {
public:
    virtual ~TFonConvertHost() = default;
    // A failure, worded for the user.
    virtual void Error(const std::string& text) = 0;
    // The target exists; append says which the caller proposed.
    virtual TExistingTarget AskExisting(const std::string& target, bool append) = 0;
    // The conversion starts (type label with "(appending)" when it appends) and moves on.
    virtual void Begin(const std::string& source, const std::string& target,
                       const std::string& label) = 0;
    virtual void Progress(int percent) = 0;
    virtual void End() = 0;
};

// Layout sizes of the DOS files.
inline constexpr int64_t kFon40Size = 23600; // types 1 and 2: 200 records of 118 bytes
inline constexpr int64_t kFon5Size = 23800;  // type 3: 200 records of 119 bytes
inline constexpr size_t kFon4RecordSize = 118;
inline constexpr size_t kFon5RecordSize = 119;
inline constexpr size_t kFonProRecordSize = 314;
// DOS dates count days from 1 January 1980.
inline constexpr int32_t kDosDateBase = 29219;

// The type 1-4 of a DOS phonebook from its size and first record (the first bytes of the
// file, as many as there are); 0 when it is none.
int PhonebookTypeOf(int64_t fileSize, const uint8_t* first, size_t firstSize);
// The label the progress shows for a type ("" for 0).
const char* PhonebookTypeLabel(int type);
// Reads the file's type; a file that cannot be opened is reported and gives 0.
int DetectPhonebookType(TFonConvertHost& host, const std::string& source);
// The entry of one DOS record of the type; device fills types 1 to 3.
TPhoneEntry ConvertDosRecord(int type, const uint8_t* record, size_t size, const char* device);
// Whether a type 1-3 record holds anything (its name or number is not empty).
bool DosRecordUsed(int type, const uint8_t* record, size_t size);
// Converts source into target: 1 when it ran, 0 when it failed or was cancelled.
int ConvertPhonebook(TFonConvertHost& host, const std::string& source, const std::string& target,
                     const char* device, int append);
