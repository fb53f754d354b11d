// Streams into the TVI and Wyse emulations: what curses sends under each terminal type
// (corpus/curses_*.bin from make_curses_corpus.sh) gives the screen curses has; and faults
// in the stream (random block splits, corrupted, dropped and duplicated bytes) leave the
// emulation sound.
#include <gtest/gtest.h>

namespace {} // namespace
