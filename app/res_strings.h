// Texts of the program's string table, and the directory routines the dialogs share.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The text of a string-table entry (at most 255 characters; "" when there is none) in one
// of four buffers used in turn: a caller holds at most four results at once, and the fifth
// call overwrites the text of the first. Callers that keep a text copy it.
const char* LoadResString(uint16_t id);
// A string-table entry whose %s codes take a and then b.
std::string FormatResString(uint16_t id, const std::string& a = {}, const std::string& b = {});

// Display names of emulation n (string 50 + n) and protocol n (string 225 + n) into buf,
// at most size bytes with the NUL.
void GetEmulationDisplayName(char* buf, size_t size, int n);
void GetProtocolDisplayName(char* buf, size_t size, int n);

// A device name as lists show it: the tokens "-Current-" and "-Default-" (in any case)
// become their display strings 3056 and 3057.
char* DeviceDisplayName(char* dest, size_t size, const char* name);

// The current directory into buf (size bytes with the NUL); nullptr and buf emptied when it
// does not fit (a cut path would name another folder).
char* GetCurrentDir(char* buf, size_t size);
std::string GetCurrentDir();
// Makes path the current directory: 1 on success; 0 on failure, the current directory
// unchanged.
int ChangeCurrentDir(const std::string& path);
// Creates every missing level of a directory path: 1 on success; 0 at the first level that
// cannot be made (the levels made before it stay).
int EnsureDirectory(const std::string& path);
