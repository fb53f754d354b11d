#include "platform/sys/io_watch.h"

#include <cerrno>
#include <map>
#include <poll.h>
#include <vector>

namespace {

struct TWatch {
    int fd;
    bool read;
    bool write;
    std::function<void()> callback;
};

std::map<int, TWatch> gWatches;
int gNextId = 0;
TIoWatchBackend* gBackend = nullptr;

} // namespace

int AddIoWatch(int fd, bool read, bool write, std::function<void()> callback) {
    if (fd < 0 || !callback)
        return 0;
    int id = ++gNextId;
    gWatches[id] = TWatch{fd, read, write, std::move(callback)};
    if (gBackend)
        gBackend->WatchAdded(id, fd, read, write);
    return id;
}

void SetIoWatchEvents(int id, bool read, bool write) {
    auto it = gWatches.find(id);
    if (it == gWatches.end() || (it->second.read == read && it->second.write == write))
        return;
    it->second.read = read;
    it->second.write = write;
    if (gBackend)
        gBackend->WatchChanged(id, read, write);
}

void RemoveIoWatch(int id) {
    if (gWatches.erase(id) && gBackend)
        gBackend->WatchRemoved(id);
}

void RunIoWatch(int id) {
    auto it = gWatches.find(id);
    if (it == gWatches.end())
        return;
    // A copy: the callback may remove its own watch.
    std::function<void()> callback = it->second.callback;
    callback();
}

int PollIoWatches(int timeoutMs) {
    std::vector<pollfd> fds;
    std::vector<int> ids;
    for (const auto& [id, w] : gWatches) {
        if (!w.read && !w.write)
            continue;
        fds.push_back(pollfd{w.fd, short((w.read ? POLLIN : 0) | (w.write ? POLLOUT : 0)), 0});
        ids.push_back(id);
    }
    if (fds.empty())
        return 0;
    int n;
    do
        n = ::poll(fds.data(), fds.size(), timeoutMs);
    while (n < 0 && errno == EINTR);
    if (n <= 0)
        return 0;
    int ran = 0;
    for (size_t i = 0; i < fds.size(); ++i) {
        if (!fds[i].revents)
            continue;
        // A callback that ran before may have removed or changed this watch.
        auto it = gWatches.find(ids[i]);
        if (it == gWatches.end() || it->second.fd != fds[i].fd)
            continue;
        short wanted = short((it->second.read ? POLLIN : 0) | (it->second.write ? POLLOUT : 0));
        if (!(fds[i].revents & (wanted | POLLHUP | POLLERR | POLLNVAL)) || !wanted)
            continue;
        RunIoWatch(ids[i]);
        ++ran;
    }
    return ran;
}

void SetIoWatchBackend(TIoWatchBackend* backend) {
    if (backend == gBackend)
        return;
    if (gBackend)
        for (const auto& [id, w] : gWatches)
            gBackend->WatchRemoved(id);
    gBackend = backend;
    if (gBackend)
        for (const auto& [id, w] : gWatches)
            gBackend->WatchAdded(id, w.fd, w.read, w.write);
}

TIoWatchBackend* IoWatchBackend() {
    return gBackend;
}
