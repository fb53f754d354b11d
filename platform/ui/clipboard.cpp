#include "platform/ui/clipboard.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "platform/sys/codepage.h"

bool SetClipboardOemText(std::string_view cp437) {
    QClipboard* c = qApp ? QApplication::clipboard() : nullptr;
    if (!c)
        return false;
    c->setText(QString::fromStdString(Cp437ToUtf8(cp437)));
    return true;
}

bool GetClipboardOemText(std::string& cp437) {
    cp437.clear();
    if (!ClipboardHasText())
        return false;
    cp437 = Utf8ToCp437(QApplication::clipboard()->text().toStdString());
    return true;
}

bool ClipboardHasText() {
    QClipboard* c = qApp ? QApplication::clipboard() : nullptr;
    const QMimeData* d = c ? c->mimeData() : nullptr;
    return d && d->hasText() && !c->text().isEmpty();
}
