#!/usr/bin/env python3
# Lays response tables out one entry a line and shields them from clang-format, which would
# join them into one line. Run after clang-format: tools/dev/format_response_tables.py FILE...
import re
import sys


def split_entries(body):
    entries, depth, cur = [], 0, ""
    for ch in body:
        if ch in "({":
            depth += 1
        elif ch in ")}":
            depth -= 1
        if ch == "," and depth == 0:
            if cur.strip():
                entries.append(cur.strip())
            cur = ""
        else:
            cur += ch
    if cur.strip():
        entries.append(cur.strip())
    return entries


def fix(text):
    pattern = re.compile(
        r"(?:// clang-format off\n)?(DEFINE_RESPONSE_TABLE1\([^)]*\))\s*(.*?)\s*END_RESPONSE_TABLE;(?:\n// clang-format on)?",
        re.S)

    def repl(m):
        lines = ["// clang-format off", m.group(1)]
        body = []
        for raw in m.group(2).split("\n"):
            stripped = raw.strip()
            if stripped.startswith("//"):
                # A comment stays a line of its own, before the entries that follow it.
                lines += ["    " + " ".join(e.split()) + "," for e in split_entries("\n".join(body))]
                body = []
                lines.append("    " + stripped)
            else:
                body.append(raw)
        lines += ["    " + " ".join(e.split()) + "," for e in split_entries("\n".join(body))]
        lines += ["END_RESPONSE_TABLE;", "// clang-format on"]
        return "\n".join(lines)

    return pattern.sub(repl, text)


for path in sys.argv[1:]:
    with open(path) as f:
        old = f.read()
    new = fix(old)
    if new != old:
        with open(path, "w") as f:
            f.write(new)
