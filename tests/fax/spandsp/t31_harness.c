/* A class 1 fax modem on a pty for the fax tests: spandsp's T.31 modem on the master side
 * of a pty pair, its audio joined in sample time, paced to the clock (160 samples every
 * 20 ms), to spandsp's T.30 terminal. The modem answers ATD at once; the terminal answers
 * the call and stores what it receives in a TIFF file.
 *
 * t31_harness OUT.tif SECONDS: prints the slave's path on a line, runs until the terminal's
 * phase E or the seconds have passed, then prints "pages N status S remote ID".
 * t31_harness OUT.tif SECONDS IN.tif: the terminal calls instead and sends IN.tif: the
 * modem rings every 3 s until it is answered (ATA). */
#define _XOPEN_SOURCE 700
#define _DEFAULT_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#define SPANDSP_EXPOSE_INTERNAL_STRUCTURES
#include <spandsp.h>

static int master = -1;
static int cts = 1;
static int done = 0;
static int status = -1;
static int answered = 0;

static int at_tx(at_state_t* s, void* user, const uint8_t* buf, size_t len) {
    (void)s;
    (void)user;
    while (len > 0) {
        ssize_t n = write(master, buf, len);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR) {
                usleep(1000);
                continue;
            }
            return -1;
        }
        buf += n;
        len -= (size_t)n;
    }
    return 0;
}

static int modem_control(t31_state_t* s, void* user, int op, const char* num) {
    (void)user;
    (void)num;
    switch (op) {
    case AT_MODEM_CONTROL_CALL:
        t31_call_event(s, AT_CALL_EVENT_CONNECTED);
        break;
    case AT_MODEM_CONTROL_ANSWER:
        answered = 1;
        t31_call_event(s, AT_CALL_EVENT_ANSWERED);
        break;
    case AT_MODEM_CONTROL_CTS:
        cts = num != NULL;
        break;
    default:
        break;
    }
    return 0;
}

static void phase_e(t30_state_t* s, void* user, int result) {
    (void)s;
    (void)user;
    status = result;
    done = 1;
}

int main(int argc, char** argv) {
    if (argc < 3)
        return 2;
    const int seconds = atoi(argv[2]);
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) || unlockpt(master))
        return 1;
    {
        /* Raw on the slave's side, as a serial line. */
        int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        struct termios t;
        tcgetattr(slave, &t);
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
        close(slave);
    }
    fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    printf("%s\n", ptsname(master));
    fflush(stdout);

    t31_state_t* modem = t31_init(NULL, at_tx, NULL, modem_control, NULL, NULL, NULL);
    const char* send = argc > 3 ? argv[3] : NULL;
    fax_state_t* terminal = fax_init(NULL, send != NULL);
    t30_state_t* t30 = fax_get_t30_state(terminal);
    t30_set_tx_ident(t30, "5550100");
    if (send)
        t30_set_tx_file(t30, send, -1, -1);
    else
        t30_set_rx_file(t30, argv[1], -1);
    t30_set_ecm_capability(t30, FALSE);
    t30_set_supported_modems(t30, T30_SUPPORT_V27TER | T30_SUPPORT_V29);
    t30_set_phase_e_handler(t30, phase_e, NULL);
    fax_set_transmit_on_idle(terminal, TRUE);

    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    const long total = (long)seconds * 50;
    /* After phase E the modem still owes the caller the OK of its last frame. */
    long after = 150;
    for (long tick = 0; tick < total && after > 0; ++tick) {
        if (done)
            --after;
        if (send && !answered && tick % 150 == 50)
            t31_call_event(modem, AT_CALL_EVENT_ALERTING);
        uint8_t buf[512];
        if (cts) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n > 0)
                t31_at_rx(modem, (const char*)buf, (int)n);
        }
        int16_t a[160], b[160];
        int n = t31_tx(modem, a, 160);
        if (n < 160)
            memset(a + n, 0, (size_t)(160 - n) * sizeof a[0]);
        fax_rx(terminal, a, 160);
        n = fax_tx(terminal, b, 160);
        if (n < 160)
            memset(b + n, 0, (size_t)(160 - n) * sizeof b[0]);
        t31_rx(modem, b, 160);
        next.tv_nsec += 20000000;
        if (next.tv_nsec >= 1000000000) {
            next.tv_nsec -= 1000000000;
            next.tv_sec++;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, NULL);
    }
    t30_stats_t stats;
    t30_get_transfer_statistics(t30, &stats);
    const char* remote = t30_get_rx_ident(t30);
    printf("pages %d status %d remote %s\n", send ? stats.pages_tx : stats.pages_rx, status,
           remote ? remote : "");
    fflush(stdout);
    fax_free(terminal);
    t31_free(modem);
    close(master);
    return 0;
}
