#!/bin/sh
# Writes corpus/curses_TYPE.bin, what ncurses itself sends to a terminal of type "ansi",
# "pcansi", "ansi.sys", the DEC, TVI, Wyse and other character terminals (ncurses-term)
# while a dialog-style program draws, edits, scrolls
# and clears its screen, and corpus/curses_TYPE.screens, the screen as curses has it at
# each refresh: the stream
# offset, the cursor and the 24 rows (trailing blanks cut, bytes outside printable ASCII
# and the backslash escaped as in cases/*.txt). The program runs on a pty in the C locale
# so that the line-drawing characters are the type's own code-page-437 bytes; on the DEC
# types they are the letters of the line-drawing set, recorded as the code-page-437
# characters that set shows.
#
# Types whose emulation leaves capabilities out are run on a copy of their entry without
# them (the reasons are in letter_terminfo_test.cpp and tvi_wyse_stream_test.cpp; the TVI
# and Wyse lists are also written to corpus/curses_TYPE.removed). Types may be named on
# the command line.
set -e
dir="$(cd "$(dirname "$0")" && pwd)/corpus"
# TYPE:CAP,CAP... the capabilities the emulation of the type does not have.
removed="h19:am vp60:ll,xmc dg100:smcup,cvvis,cnorm,bw,smso,rmso dg200:bw"
# Magic-cookie attributes take a cell, which curses does not count.
cookies="smso,rmso,smul,rmul,rev,blink,dim,invis,sgr0,sgr"
removed_tvi="tvi910:$cookies,am tvi912:$cookies tvi920:$cookies tvi925:$cookies wy100:$cookies
  tvi950:$cookies,rmacs wy30:ll wy50:ll wy60:$cookies,smacs,rmacs,smcup,rmcup,ll"
types="${*:-ansi pcansi ansi.sys vt100 vt220 h19 ibm3101 vp60 adm3a hz1500 dg100 dg200
  tvi910 tvi912 tvi920 tvi925 tvi950 wy30 wy50 wy60 wy100}"
info=$(mktemp -d)
trap 'rm -rf "$info"' EXIT
for type in $types; do
  name=$(echo "$type" | tr . _)
  caps=""
  for r in $removed $removed_tvi; do
    [ "${r%%:*}" = "$type" ] && caps="${r#*:}"
  done
  case " $removed_tvi " in
    *" $type:"*) echo "$caps" | tr , '\n' > "$dir/curses_$name.removed" ;;
  esac
  if [ -n "$caps" ]; then
    pattern="^[[:space:]]*($(echo "$caps" | tr , '|'))[=#,@]"
    infocmp -1 "$type" | grep -Ev "$pattern" | tic -x -o "$info" -
    export TERMINFO="$info"
  else
    unset TERMINFO
  fi
  PYTHONCOERCECLOCALE=0 PYTHONUTF8=0 LC_ALL=C python3 - "$type" "$dir/curses_$name.bin" \
    "$dir/curses_$name.screens" <<'PY'
import curses, fcntl, os, pty, select, struct, sys, termios

ROWS, COLS = 24, 80

# The DEC line-drawing set, 0x5F to 0x7E, as code page 437.
DEC = dict(zip(range(0x5F, 0x7F), bytes.fromhex(
    "2004b062636465f8f16869d9bfdac0c5c4c4c4c4c4c3b4c1c2b3f3f2e37c9cfa")))
# What curses writes for a line-drawing character the type's acsc does not name.
ACS_FALLBACK = {ord(k): ord(v) for k, v in [
    ("l", "+"), ("m", "+"), ("k", "+"), ("j", "+"), ("u", "+"), ("t", "+"), ("v", "+"),
    ("w", "+"), ("q", "-"), ("x", "|"), ("n", "+"), ("o", "~"), ("s", "_"), ("`", "+"),
    ("a", ":"), ("f", "'"), ("g", "#"), ("~", "o"), (",", "<"), ("+", ">"), (".", "v"),
    ("-", "^"), ("h", "#"), ("i", "#"), ("0", "#"), ("p", "-"), ("r", "-"), ("y", "<"),
    ("z", ">"), ("{", "*"), ("|", "!"), ("}", "f")]}

def snapshot(scr, acs):
    """The screen as curses has it: cursor, then each row, bytes escaped."""
    y, x = scr.getyx()
    lines = ["screen %d,%d" % (x, y)]
    for r in range(ROWS):
        row = b""
        for c in range(COLS):
            v = scr.inch(r, c)
            ch = v & 0xFF
            if v & curses.A_ALTCHARSET:
                ch = acs.get(ch, ACS_FALLBACK.get(ch, ch))
            row += bytes([ch])
        row = row.rstrip(b" ")
        text = ""
        for b in row:
            text += "\\\\" if b == 0x5C else chr(b) if 0x20 <= b < 0x7F else "\\x%02x" % b
        lines.append(text)
    return "\n".join(lines) + "\n"

def run(snapfd, ackfd):
    def draw(scr):
        curses.typeahead(-1)
        scr.idlok(True)
        acsc = curses.tigetstr("acsc") or b""
        acs = {acsc[i]: acsc[i + 1] for i in range(0, len(acsc) - 1, 2)}
        if sys.argv[1].startswith("vt"):
            acs = {k: DEC.get(v, v) for k, v in acs.items()}
        def checkpoint():
            # Subwindows share the screen's cells; touching makes the refresh send them.
            scr.touchwin()
            scr.refresh()
            termios.tcdrain(1)
            data = snapshot(scr, acs).encode("latin-1")
            os.write(snapfd, struct.pack("I", len(data)) + data)
            os.read(ackfd, 1)
        body(scr, checkpoint)
    curses.wrapper(draw)

def body(scr, checkpoint):
    # Pair 0 is the terminal's own colours, which it erases in. The DEC types have none.
    if curses.has_colors():
        curses.start_color()
        curses.use_default_colors()
        for n, (f, b) in enumerate([(7, 4), (0, 7), (3, 4), (1, 7), (7, 0)], 1):
            curses.init_pair(n, f, b)
    # A dialog screen: background title over the whole width, a framed menu with a shadow.
    scr.bkgd(" ", curses.color_pair(1))
    scr.addstr(0, 0, (" Host setup" + " " * COLS)[:COLS], curses.color_pair(3) | curses.A_BOLD)
    scr.hline(1, 0, curses.ACS_HLINE, COLS)
    checkpoint()
    shadow = scr.subwin(12, 50, 5, 17)
    shadow.bkgd(" ", curses.color_pair(5))
    shadow.erase()
    win = scr.subwin(12, 50, 4, 15)
    win.bkgd(" ", curses.color_pair(2))
    win.erase()
    win.box()
    win.addstr(0, 18, " Main menu ", curses.color_pair(4) | curses.A_BOLD)
    items = ["Files", "Messages", "Doors", "Bulletins", "Goodbye"]
    for sel in range(len(items)):
        for i, t in enumerate(items):
            a = curses.A_REVERSE if i == sel else curses.color_pair(2)
            win.addstr(2 + i, 4, " %d  %-30s" % (i + 1, t), a)
        win.addstr(9, 10, "<  OK  >", curses.color_pair(2) | (curses.A_REVERSE if sel % 2 else 0))
        win.addstr(9, 30, "<Cancel>", curses.color_pair(2) | (0 if sel % 2 else curses.A_REVERSE))
        scr.move(6 + sel, 20)
        checkpoint()
    # Underline, blink, invisible text.
    scr.addstr(18, 2, "underlined", curses.A_UNDERLINE)
    scr.addstr(18, 14, "blinking", curses.A_BLINK)
    scr.addstr(18, 24, "secret", curses.A_INVIS)
    scr.addstr(18, 32, "after")
    checkpoint()
    # Editing inside a line: characters inserted and deleted.
    scr.addstr(20, 0, "The quick brown fox jumps over the lazy dog")
    checkpoint()
    scr.move(20, 4); scr.insstr("very ")
    checkpoint()
    scr.move(20, 25); scr.delch(); scr.delch(); scr.delch()
    checkpoint()
    # Runs of one character, marks far apart on one row.
    scr.addstr(19, 0, "=" * 60)
    for c in range(0, 79, 9):
        scr.addstr(17, c, "#")
    checkpoint()
    # Full-width rows, the last one with the bottom-right cell, each then changed at its end.
    scr.addstr(21, 0, ("." * COLS), curses.color_pair(5))
    scr.insstr(23, 0, (" status: ready" + " " * COLS)[:COLS], curses.color_pair(2))
    checkpoint()
    scr.addstr(21, 70, "0123456789", curses.color_pair(1))
    scr.addstr(22, 0, "x", curses.color_pair(1))
    scr.addstr(22, 5, "y", curses.color_pair(1))
    checkpoint()
    # A scrolling log over the whole width.
    log = scr.subwin(6, COLS, 12, 0)
    log.bkgd(" ", curses.color_pair(5))
    log.erase()
    log.scrollok(True)
    for n in range(14):
        log.addstr("%05d received block %d of 99, %d bytes\n" % (n, n * 7 % 99, n * 131 % 1024))
        checkpoint()
    # Whole lines inserted and deleted.
    scr.move(6, 0); scr.insdelln(2)
    checkpoint()
    scr.move(3, 0); scr.insdelln(-1)
    checkpoint()
    # The whole screen scrolled up and down.
    scr.scrollok(True)
    scr.scroll(2)
    checkpoint()
    scr.scroll(-1)
    checkpoint()
    # Columns and rows far apart.
    for r, c in [(2, 70), (2, 3), (20, 3), (9, 40), (9, 1), (15, 78), (16, 0)]:
        scr.addstr(r, c, "*")
        scr.move(r, c)
        checkpoint()
    scr.clear()
    scr.addstr(5, 5, "cleared")
    checkpoint()
    # In the default colours, where blanks may be erased rather than written: to the end of
    # a line, a run inside a line, to the start of a line, to the end of the screen.
    scr.bkgd(" ", 0)
    scr.clear()
    for r in range(2, 20):
        scr.addstr(r, 0, "%02d %s" % (r, "abcdefghij" * 7))
    checkpoint()
    scr.move(3, 40); scr.clrtoeol()
    checkpoint()
    scr.addstr(4, 20, " " * 30)
    checkpoint()
    scr.addstr(5, 0, " " * 50)
    checkpoint()
    scr.move(15, 10); scr.clrtobot()
    checkpoint()
    # Single marks right to left and down a column.
    for c in (70, 60, 50, 41, 33, 17, 8, 1):
        scr.addstr(8, c, "!")
        checkpoint()
    for r in (2, 6, 11, 12, 19, 23, 22):
        scr.addstr(r, 40, "|")
        checkpoint()

if True:
    snap_r, snap_w = os.pipe()
    ack_r, ack_w = os.pipe()
    pid, fd = pty.fork()
    if pid == 0:
        fcntl.ioctl(0, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        os.environ.update(TERM=sys.argv[1], LINES=str(ROWS), COLUMNS=str(COLS))
        run(snap_w, ack_r)
        os._exit(0)
    os.close(snap_w); os.close(ack_r)
    out, screens = b"", []
    def drain():
        global out
        os.set_blocking(fd, False)
        try:
            while True:
                b = os.read(fd, 65536)
                if not b:
                    break
                out += b
        except (BlockingIOError, OSError):
            pass
        os.set_blocking(fd, True)
    open_fds = [fd, snap_r]
    while open_fds:
        ready, _, _ = select.select(open_fds, [], [])
        if snap_r in ready:
            head = os.read(snap_r, 4)
            if not head:
                open_fds.remove(snap_r)
                continue
            (n,) = struct.unpack("I", head)
            data = b""
            while len(data) < n:
                data += os.read(snap_r, n - len(data))
            drain()
            screens.append(b"@%d " % len(out) + data)
            os.write(ack_w, b"k")
        elif fd in ready:
            try:
                b = os.read(fd, 65536)
            except OSError:
                b = b""
            if not b:
                open_fds.remove(fd)
            out += b
    os.waitpid(pid, 0)
    stream, oracle = sys.argv[2], sys.argv[3]
    open(stream, "wb").write(out)
    open(oracle, "wb").write(b"".join(screens))
PY
done
