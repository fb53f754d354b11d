// The window system's constant names that a resource script may use (styles, virtual
// keys, standard command ids), with their values from platform/ui/win_defs.h.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

std::optional<uint32_t> LookupRcName(std::string_view name);
