/*
 * Passes the command line to ZvwinMain and returns its result.
 */
#include "app/zvwin_program.h"

int main(int argc, char** argv) {
    return ZvwinMain(argc, argv);
}
