// The emulation settings database zvwin.emu: one packed EmulationType record per emulation,
// keyed by the emulation number (16-bit little-endian) in a keyed record file. Identity
// translation tables are stored as a flag byte, strings without the bytes after their NUL.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/simple_database.h"
#include "terminal/emulation_settings.h"

inline constexpr int32_t kMaxPackedEmulationRecord = 14700;
inline constexpr const char* kEmulationDatabaseName = "zvwin.emu";

// What a read found.
enum class TEmulationRead {
    Read,    // the stored record
    Absent,  // no record for the number: the defaults
    Damaged, // the record did not unpack: the defaults
    // The file exists but is not a database that can be used (damaged, of another kind,
    // unreadable): the defaults, and the file is left as it is.
    FileDamaged,
};

// The packed bytes of a record, and the record of packed bytes (false when they are not a
// whole, well-formed record, or are followed by anything but zero bytes; the record then
// holds the defaults of the number).
std::vector<uint8_t> PackEmulationSettings(const EmulationType& record);
bool UnpackEmulationSettings(const uint8_t* bytes, size_t count, EmulationType& record,
                             int emulationNumber);

class TEmulationDatabase : public TAbsSimpleDatabase {
public:
    // zvwin.emu in the start directory unless a path is given.
    explicit TEmulationDatabase(std::string path = {});
    // Opens the file; a new (empty) file gets the default record of every emulation.
    bool Open();
    TEmulationRead Read(int emulationNumber, EmulationType& record);
    bool Write(int emulationNumber, const EmulationType& record);
};

// Loads the record of the number into record (defaults when the file cannot be opened or
// has no usable record). A damaged record is reported through the damage hook, a damaged
// file through the file damage hook.
TEmulationRead LoadEmulationSettings(int emulationNumber, EmulationType& record);
// Writes the record back; false (with the reason in error) when it cannot.
bool SaveEmulationSettings(int emulationNumber, const EmulationType& record,
                           std::string* error = nullptr);

// Told when a stored record is damaged: the file's path and the emulation number.
using TEmulationDamageHook = void (*)(const std::string& path, int emulationNumber);
void SetEmulationDamageHook(TEmulationDamageHook hook);

// Told when zvwin.emu exists but cannot be used as a database: its path and why. Told once
// for a file, however many loads find it damaged; setting the hook starts afresh.
using TEmulationFileDamageHook = void (*)(const std::string& path, const std::string& reason);
void SetEmulationFileDamageHook(TEmulationFileDamageHook hook);
