/*
 * Keeps two program-wide values, both starting at -1, which callers read and change through
 * references.
 */
#include "app/connection.h"

namespace {
int16_t gEntryPosition = -1;
int32_t gConnectSpeed = -1;
} // namespace

int16_t& CurrentEntryPosition() {
    return gEntryPosition;
}

int32_t& ConnectSpeed() {
    return gConnectSpeed;
}
