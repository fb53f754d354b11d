// The device definition table zvpro.ddt: a text file of modem models and their settings.
// The first line is a title; the lines before the first "@" line are defaults for every
// model; "@name" starts a model (numbered from 1); other lines are "key=value".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"

inline constexpr const char* kModemDatabaseName = "zvpro.ddt";
inline constexpr int kDdtInitLines = 14;
inline constexpr int kDdtSwitchLines = 15;
inline constexpr size_t kDdtLineLength = 254; // longer lines are cut there

// What the wizard builds from a model: the device record, the commands it sends to set up
// the modem and the switch settings it shows. A line is free while it starts with NUL.
struct TDdtWork {
    TDevice Device;
    char InitLines[kDdtInitLines][60];
    char SwitchLines[kDdtSwitchLines][80];
};

// A decimal 32-bit number with leading blanks skipped; not a number reads as 0, and a
// number beyond 32 bits as the nearest 32-bit value.
int32_t ParseDdtNumber(std::string_view text);
// Baud index of a rate (any other rate: 3, 2400); fax baud index of a fax rate, -1 for an
// unknown one.
uint16_t DdtBaudIndex(int32_t rate);
int DdtFaxBaudIndex(int32_t rate);

// Applies one "key=value" line to the work record; unknown keys do nothing.
void ApplyDdtKey(TDdtWork& work, std::string_view key, std::string_view value);

// Reads the defaults and the model's lines (model 1 is the first "@" line) into the work
// record, zeroed first, and sets the fields the table cannot set. False when the model is
// not in the text.
bool ParseDdtSection(std::string_view text, int model, TDdtWork& work);
// The same from the table file; false also when it cannot be read.
bool ReadDdtSection(const std::string& path, int model, TDdtWork& work);

// The model names in table order.
std::vector<std::string> ParseDdtModels(std::string_view text);
// False when the table cannot be read.
bool ReadDdtModels(const std::string& path, std::vector<std::string>& models);
