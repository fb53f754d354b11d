// The window layer's backend of the descriptor watches: a socket notifier for each
// direction a watch waits for, so callbacks run from whichever event loop is running.
#include "platform/sys/io_watch.h"

#include <QSocketNotifier>
#include <map>

namespace {

class TQtIoWatchBackend : public TIoWatchBackend {
public:
    ~TQtIoWatchBackend() override {
        for (auto& [id, n] : notifiers_)
            Drop(n);
    }
    void WatchAdded(int id, int fd, bool read, bool write) override {
        TNotifiers& n = notifiers_[id];
        n.read = Make(id, fd, QSocketNotifier::Read, read);
        n.write = Make(id, fd, QSocketNotifier::Write, write);
    }
    void WatchChanged(int id, bool read, bool write) override {
        auto it = notifiers_.find(id);
        if (it == notifiers_.end())
            return;
        it->second.read->setEnabled(read);
        it->second.write->setEnabled(write);
    }
    void WatchRemoved(int id) override {
        auto it = notifiers_.find(id);
        if (it == notifiers_.end())
            return;
        Drop(it->second);
        notifiers_.erase(it);
    }

private:
    struct TNotifiers {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };
    static QSocketNotifier* Make(int id, int fd, QSocketNotifier::Type type, bool enabled) {
        auto* n = new QSocketNotifier(fd, type);
        n->setEnabled(enabled);
        QObject::connect(n, &QSocketNotifier::activated, n, [id] { RunIoWatch(id); });
        return n;
    }
    // The notifier may be the one whose signal is being delivered: let the loop delete it.
    static void Drop(TNotifiers& n) {
        for (QSocketNotifier* s : {n.read, n.write}) {
            s->setEnabled(false);
            s->disconnect();
            s->deleteLater();
        }
    }
    std::map<int, TNotifiers> notifiers_;
};

TQtIoWatchBackend* gQtBackend = nullptr;
int gUsers = 0;

} // namespace

// Applications nest: the first one made installs the backend, the last one gone removes it.
void AttachQtIoWatches() {
    if (gUsers++ == 0) {
        gQtBackend = new TQtIoWatchBackend;
        SetIoWatchBackend(gQtBackend);
    }
}

void DetachQtIoWatches() {
    if (gUsers > 0 && --gUsers == 0) {
        if (IoWatchBackend() == gQtBackend)
            SetIoWatchBackend(nullptr);
        delete gQtBackend;
        gQtBackend = nullptr;
    }
}
