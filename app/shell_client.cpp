/*
 * Keeps one program-wide client pointer, null until set and not deleted here.
 */
#include "app/shell_client.h"

namespace {
TShellClient* gClient = nullptr;
}

void SetShellClient(TShellClient* client) {
    gClient = client;
}

TShellClient* ShellClient() {
    return gClient;
}
