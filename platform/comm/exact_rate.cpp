/*
 * Replaces just the rate fields of the termios2 block the kernel returns and writes the rest back
 * unchanged.
 */
#include "platform/comm/exact_rate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

bool SetExactRate(int fd, uint32_t rate) {
    termios2 t{};
    if (fd < 0 || rate == 0 || ioctl(fd, TCGETS2, &t) != 0)
        return false;
    // The input rate bits sit IBSHIFT higher; leftovers would mix with BOTHER.
    t.c_cflag &= ~tcflag_t(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ispeed = rate;
    t.c_ospeed = rate;
    return ioctl(fd, TCSETS2, &t) == 0;
}

uint32_t GetExactRate(int fd) {
    termios2 t{};
    if (fd < 0 || ioctl(fd, TCGETS2, &t) != 0)
        return 0;
    return t.c_ospeed;
}
