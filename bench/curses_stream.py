#!/usr/bin/env python3
"""Writes to stdout what ncurses sends to a terminal of the type given (a terminfo entry)
while one fixed program runs on a 24 x 80 pty: a dialog screen with a framed menu, a
scrolling log inside a region, pages of a text viewer scrolled line by line over the
whole screen, lines inserted and deleted, and clears. The program takes no input and
draws the same screens every run, so each type's stream is the same bytes every time.
Run in the C locale so that line drawing stays in the type's own bytes."""
import curses
import os
import pty
import struct
import sys
import termios
import fcntl

ROWS, COLS = 24, 80
WORDS = ["the", "modem", "answered", "at", "2400", "baud", "and", "board", "sent", "its",
         "welcome", "menu", "files", "messages", "upload", "sysop", "screen", "line"]


def text_line(n):
    words = [WORDS[(n * 7 + i * 3) % len(WORDS)] for i in range(4 + n % 9)]
    return ("%05d " % n + " ".join(words))[:COLS - 1]


def body(scr):
    curses.typeahead(-1)
    scr.idlok(True)
    colours = curses.has_colors()
    if colours:
        curses.start_color()
        for n, (f, b) in enumerate([(7, 4), (0, 7), (3, 4), (1, 7), (7, 0)], 1):
            curses.init_pair(n, f, b)
    pair = (lambda n: curses.color_pair(n)) if colours else (lambda n: 0)
    for rnd in range(3):
        # A dialog screen: a title row, a framed menu whose choice moves.
        scr.bkgd(" ", pair(1))
        scr.erase()
        scr.addstr(0, 0, (" Host setup, round %d" % rnd + " " * COLS)[:COLS],
                   pair(3) | curses.A_BOLD)
        scr.hline(1, 0, curses.ACS_HLINE, COLS)
        win = scr.subwin(12, 50, 4, 15)
        win.bkgd(" ", pair(2))
        win.erase()
        win.box()
        win.addstr(0, 18, " Main menu ", pair(4) | curses.A_BOLD)
        items = ["Files", "Messages", "Doors", "Bulletins", "Goodbye"]
        for step in range(20):
            sel = step % len(items)
            for i, t in enumerate(items):
                a = curses.A_REVERSE if i == sel else pair(2)
                win.addstr(2 + i, 4, " %d  %-30s" % (i + 1, t), a)
            scr.move(6 + sel, 20)
            scr.refresh()
        # A log scrolling inside a region of the screen.
        log = scr.subwin(8, COLS, 15, 0)
        log.bkgd(" ", pair(5))
        log.erase()
        log.scrollok(True)
        log.idlok(True)
        for n in range(120):
            log.addstr("%05d received block %d of 99, %d bytes\n" % (n, n * 7 % 99, n * 131 % 1024))
            log.refresh()
        # Lines inserted and deleted in the middle of the screen.
        for n in range(10):
            scr.move(3 + n % 5, 0)
            scr.insdelln(1 if n % 2 else -1)
            scr.refresh()
        # A text viewer: pages, then line by line over the whole screen.
        scr.bkgd(" ", 0)
        scr.clear()
        scr.scrollok(True)
        for r in range(ROWS - 1):
            scr.addstr(r, 0, text_line(r))
        scr.refresh()
        for n in range(ROWS - 1, 400):
            scr.scroll(1)
            scr.addstr(ROWS - 2, 0, text_line(n), curses.A_BOLD if n % 11 == 0 else 0)
            scr.move(ROWS - 1, 0)
            scr.refresh()
        scr.scrollok(False)
        scr.clear()
        scr.refresh()


def main():
    term = sys.argv[1]
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        os.environ.update(TERM=term, LINES=str(ROWS), COLUMNS=str(COLS))
        curses.wrapper(body)
        os._exit(0)
    out = bytearray()
    while True:
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        out += data
    _, status = os.waitpid(pid, 0)
    if status != 0:
        sys.exit("curses program failed for %s" % term)
    sys.stdout.buffer.write(out)


main()
