#!/usr/bin/env python3
"""The far end of the line for the script tests on a pty: a host that a caller's script talks
to. The line is the pty master on descriptor 0; argv[1] names the host's part. It exits 0 when
everything it expected arrived in time, else 1 with the reason on stderr."""
import os
import sys
import time

import pexpect
from pexpect import fdpexpect


class Failed(Exception):
    pass


def send_blocks(line, blocks, pause=0.25):
    """Each block on its own, with a pause between, so that the other end reads them apart."""
    for block in blocks:
        line.send(block)
        time.sleep(pause)


def expect(line, text, timeout=10):
    line.expect_exact(text, timeout=timeout)


def nothing_for(line, seconds):
    """Nothing at all may arrive for that long."""
    if line.expect([pexpect.TIMEOUT, b"(?s).+"], timeout=seconds) != 0:
        raise Failed(f"unexpected bytes {line.after!r}")


def waitfor(line):
    send_blocks(line, [b"Welcome\r\nLOG", b"iN"])
    nothing_for(line, 0.5)  # "login:" is not complete yet
    send_blocks(line, [b": "])
    expect(line, b"guest\r")
    send_blocks(line, [b"PassW", b"ORD?"])
    expect(line, b"in\r")


def timeout(line):
    expect(line, b"waiting\r")
    start = time.monotonic()
    send_blocks(line, [b"nev", b"ar", b"NEVE"])
    expect(line, b"caught 13\r", timeout=5)
    waited = time.monotonic() - start
    if waited < 0.75:  # from the host's side, a little less than the script's second
        raise Failed(f"the one-second wait ended after {waited:.2f} s")


def when_match(line):
    expect(line, b"ready\r")
    # One occurrence split over two blocks, two in one block, one alone.
    send_blocks(line, [b"RING\r\nri", b"ng ring ", b"xx", b"Ring"], pause=0.3)
    send_blocks(line, [b"done"])
    expect(line, b"rings 4\r")


def when_quiet(line):
    expect(line, b"ready\r")
    # Chatter every 0.3 s keeps the line from being quiet for a second.
    for _ in range(8):
        line.send(b".")
        last = time.monotonic()
        nothing_for(line, 0.3)
    expect(line, b"quiet\r", timeout=5)
    quiet = time.monotonic() - last
    if not 0.9 <= quiet <= 2.5:
        raise Failed(f"quiet after {quiet:.2f} s, not after one second")
    line.send(b"bye")
    expect(line, b"end\r")


def input_echo(line):
    expect(line, b"? ")
    line.send(b"abx\bc\r")
    expect(line, b"abx\b \bc\r\n")
    expect(line, b"got [abc]\r\n")
    expect(line, b"? ")
    line.send(b"z" * 300 + b"\r")
    expect(line, b"z" * 255 + b"\a" * 45 + b"\r\n")
    expect(line, b"255\r\n")


def typing(line):
    expect(line, b"hi")
    line.send(b"end")
    expect(line, b"bye\r")


FLOOD_BYTES = 50 * 1024 * 1024


def flood(line):
    expect(line, b"ready\r\n")
    chunk = b"0123456789abcdef" * 4096  # no word the script waits for
    os.write(0, b"HEAD")
    sent = 0
    while sent < FLOOD_BYTES:
        view = memoryview(chunk)[: FLOOD_BYTES - sent]
        while view:
            n = os.write(0, view)
            view = view[n:]
            sent += n
    os.write(0, b"TAIL")
    expect(line, b"tail kept\r\n", timeout=120)
    expect(line, b"head dropped\r\n")


HOSTS = {f.__name__: f for f in (waitfor, timeout, when_match, when_quiet, input_echo, typing,
                                 flood)}


def main():
    part = sys.argv[1]
    line = fdpexpect.fdspawn(0, timeout=10)
    try:
        HOSTS[part](line)
    except (pexpect.ExceptionPexpect, Failed) as e:
        sys.stderr.write(f"{part}: {type(e).__name__}: {str(e).splitlines()[0]}\n"
                         f"before: {line.before!r}\n")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
