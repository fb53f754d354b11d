#!/bin/sh
# Writes corpus/curses_ansi.bin: what a full-screen program drawing through terminfo sends
# to a terminal of type "ansi" (ncurses-term), built from the type's own capabilities.
# Only capabilities the ANSI emulation and the reference library both implement are used.
set -e
T="tput -T ansi"
out="$(dirname "$0")/corpus/curses_ansi.bin"
{
  $T clear
  # A title bar and a framed window.
  $T cup 0 0; $T setab 4; $T setaf 7; $T bold; printf ' File  Edit  View  Help'; $T el
  $T sgr0
  for r in 2 3 4 5 6 7 8 9 10; do
    $T cup $r 10; $T setaf 6; printf '|'; $T cup $r 60; printf '|'
  done
  $T cup 1 10; printf '+'; i=0; while [ $i -lt 49 ]; do printf -- '-'; i=$((i+1)); done; printf '+'
  $T cup 11 10; printf '+'; i=0; while [ $i -lt 49 ]; do printf -- '-'; i=$((i+1)); done; printf '+'
  $T sgr0
  # Menu items, one highlighted, one underlined, one blinking.
  $T cup 3 12; $T smso; printf ' Open...       '; $T rmso
  $T cup 4 12; $T smul; printf ' Save          '; $T rmul
  $T cup 5 12; $T blink; printf ' Quit          '; $T sgr0
  $T cup 6 12; $T setaf 1; $T setab 3; printf ' Colours       '; $T op
  # Editing the lines: insert and delete characters and lines, erase characters.
  $T cup 14 0; printf 'The quick brown fox jumps over the lazy dog'
  $T cup 14 4; $T ich 6; printf 'very '
  $T cup 14 30; $T dch 5
  $T cup 15 0; printf 'second line'; $T cup 16 0; printf 'third line'; $T cup 17 0; printf 'fourth line'
  $T cup 15 0; $T il 2; printf 'inserted'
  $T cup 17 0; $T dl 1
  $T cup 14 0; $T ech 3
  $T cup 20 5; printf 'erase to end of line'; $T cup 20 10; $T el
  $T cup 21 5; printf 'erase to start of line'; $T cup 21 10; $T el1
  # Relative moves, tabs and a status line.
  $T cup 12 0; $T cuf 5; printf 'A'; $T cud 1; printf 'B'; $T cub 3; printf 'C'; $T cuu 2; printf 'D'
  $T cuf1; $T cuf1; printf 'E'; $T cub1; $T cub1; $T cud1; printf 'F'
  $T cup 19 0; printf 'a\tb\tc\td'
  $T cup 23 0; $T setab 7; $T setaf 0; printf ' status: ready'; $T el; $T sgr0
  # Erase below part of the screen, then scroll the whole screen with line feeds.
  $T cup 22 0; $T ed
  $T cup 23 0; printf 'scroll 1\nscroll 2\nscroll 3'
  $T home; printf 'home'
} > "$out"
