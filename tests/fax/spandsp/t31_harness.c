/* A class 1 fax modem on a pty for the fax tests: spandsp's T.31 modem on the master side
 * of a pty pair, its audio joined in sample time, paced to the clock (160 samples every
 * 20 ms), to spandsp's T.30 terminal. The modem answers ATD at once; the terminal answers
 * the call and stores what it receives in a TIFF file.
 *
 * t31_harness OUT.tif SECONDS: prints the slave's path on a line, runs until the terminal's
 * phase E or the seconds have passed, then prints "pages N status S remote ID".
 * t31_harness OUT.tif SECONDS IN.tif: the terminal calls instead and sends IN.tif: the
 * modem rings every 3 s until it is answered (ATA).
 *
 * Faults, as options before the file: -n LEVEL adds white noise of LEVEL dBm0 to the signal the
 * modem sends the terminal; -v makes the terminal a V.27 ter machine (2400 and 4800 only);
 * -d PPM drops bytes on their way from the modem to the slave, PPM in a million (seed -s).
 * The last line also gives the rate the terminal ended at and the bytes dropped:
 * "... rate R dropped D". */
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
static unsigned drop_ppm = 0;
static unsigned long long rng = 1;
static unsigned long dropped_bytes = 0;

/* A byte the line loses. */
static int dropped(void) {
    if (drop_ppm == 0)
        return 0;
    rng = rng * 6364136223846793005ULL + 1442695040888963407ULL;
    if ((unsigned)((rng >> 33) % 1000000u) >= drop_ppm)
        return 0;
    ++dropped_bytes;
    return 1;
}

static int at_tx(at_state_t* s, void* user, const uint8_t* buf, size_t len) {
    (void)s;
    (void)user;
    uint8_t kept[4096];
    if (drop_ppm) {
        size_t k = 0;
        for (size_t i = 0; i < len && k < sizeof kept; ++i)
            if (!dropped())
                kept[k++] = buf[i];
        buf = kept;
        len = k;
    }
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
    float noise = 0;
    int with_noise = 0, v27 = 0, opt;
    while ((opt = getopt(argc, argv, "n:vd:s:")) != -1) {
        switch (opt) {
        case 'n':
            noise = strtof(optarg, NULL);
            with_noise = 1;
            break;
        case 'v':
            v27 = 1;
            break;
        case 'd':
            drop_ppm = (unsigned)strtoul(optarg, NULL, 10);
            break;
        case 's':
            rng = strtoull(optarg, NULL, 10);
            break;
        default:
            return 2;
        }
    }
    argc -= optind - 1;
    argv += optind - 1;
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
    t30_set_supported_modems(t30, v27 ? T30_SUPPORT_V27TER : T30_SUPPORT_V27TER | T30_SUPPORT_V29);
    awgn_state_t* hiss = with_noise ? awgn_init_dbm0(NULL, 1234567, noise) : NULL;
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
        /* Noise only on what the modem sends: in its silences the terminal must still see
         * the carrier drop. */
        if (hiss)
            for (int i = 0; i < n; ++i) {
                const int v = a[i] + awgn(hiss);
                a[i] = (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
            }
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
    printf("pages %d status %d remote %s rate %d dropped %lu\n",
           send ? stats.pages_tx : stats.pages_rx, status, remote ? remote : "", stats.bit_rate,
           dropped_bytes);
    fflush(stdout);
    if (hiss)
        awgn_free(hiss);
    fax_free(terminal);
    t31_free(modem);
    close(master);
    return 0;
}
