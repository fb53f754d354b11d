/*
 * Hands an existing local file to the desktop to open; HELP_QUIT succeeds at once, without looking
 * at the file.
 */
#include "platform/ui/help.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/sys/host_files.h"

bool WinHelp(TWindow*, const std::string& helpFile, UINT command, uint32_t) {
    if (command == HELP_QUIT)
        return true;
    if (!hostfs::FileExists(helpFile))
        return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(helpFile)));
}
