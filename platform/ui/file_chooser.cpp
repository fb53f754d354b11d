/*
 * Runs Qt's own file dialog modally over the top-level window that holds the parent, once to pick
 * a file and once to pick a folder. Title, filter and starting path are converted from ANSI text
 * on the way in, and the choice is converted back on the way out. The caller's string is written
 * after an accepted choice and not before, so a cancel leaves it as it was.
 */
#include "platform/ui/file_chooser.h"

#include <QFileDialog>
#include <QStringList>

#include "platform/ui/host_widget.h"
#include "platform/ui/window.h"

namespace {

QWidget* Owner(TWindow* parent) {
    QWidget* w = parent ? parent->HostWidget() : nullptr;
    return w ? w->window() : nullptr;
}

// "desc|a;b|desc2|c" as the host's filter list "desc (a b);;desc2 (c)".
QString HostFilter(const std::string& filter) {
    // "Logs|*.log;*.txt|All|*" splits into four parts, which become "Logs (*.log *.txt);;All (*)".
    // An unpaired part at the end is dropped.
    const QStringList parts = AnsiToQString(filter).split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << parts[i] + QStringLiteral(" (") + patterns + QStringLiteral(")");
    }
    return out.join(QStringLiteral(";;"));
}

} // namespace

bool ChooseExistingFile(TWindow* parent, const std::string& title, const std::string& filter,
                        std::string& path) {
    TFocusKeeper keeper(Owner(parent));
    QFileDialog dlg(Owner(parent), AnsiToQString(title), AnsiToQString(path), HostFilter(filter));
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    path = QStringToAnsi(dlg.selectedFiles().front());
    return true;
}

bool ChooseDirectory(TWindow* parent, const std::string& title, std::string& dir) {
    TFocusKeeper keeper(Owner(parent));
    QFileDialog dlg(Owner(parent), AnsiToQString(title), AnsiToQString(dir));
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    dir = QStringToAnsi(dlg.selectedFiles().front());
    return true;
}
