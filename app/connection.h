// The connection in progress: the phonebook entry it was dialled from and its speed.
#pragma once
#include <cstdint>

// The phonebook entry of the current connection (-1 for none) and its speed in bits per
// second (-1 until a connection reports one).
int16_t& CurrentEntryPosition();
int32_t& ConnectSpeed();
