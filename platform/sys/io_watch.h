// Watches of file descriptors: a callback runs when a descriptor can be read or written.
// The window layer installs a backend so that callbacks run from its event loop (nested
// modal loops included); code without a window system calls PollIoWatches. A descriptor
// that reports a hang-up or an error counts as ready for what is watched, so the callback
// sees the failure on its next read or write.
#pragma once
#include <functional>

// A new watch of fd: its id (1 and up), or 0 for a negative fd or an empty callback.
// read and write choose the readiness that runs the callback; both false keeps the watch
// idle until SetIoWatchEvents.
int AddIoWatch(int fd, bool read, bool write, std::function<void()> callback);
// Changes what the watch waits for; an unknown id is ignored.
void SetIoWatchEvents(int id, bool read, bool write);
// Ends the watch (also from inside its own callback); an unknown id is ignored.
void RemoveIoWatch(int id);
// Waits at most timeoutMs (0 does not wait, negative waits without limit) for watched
// descriptors to become ready and runs the callbacks of the ready ones, each at most once.
// Returns how many ran; 0 when nothing is watched (without waiting) or nothing got ready.
int PollIoWatches(int timeoutMs);

// What a window system provides: it is told of every watch and its changes, and calls
// RunIoWatch(id) when the watch's descriptor is ready for what it waits for.
class TIoWatchBackend {
public:
    virtual ~TIoWatchBackend() = default;
    virtual void WatchAdded(int id, int fd, bool read, bool write) = 0;
    virtual void WatchChanged(int id, bool read, bool write) = 0;
    virtual void WatchRemoved(int id) = 0;
};
// Installs the backend (nullptr: none) and tells it of the watches that exist; the backend
// it replaces is told that they are gone.
void SetIoWatchBackend(TIoWatchBackend* backend);
TIoWatchBackend* IoWatchBackend();
// Runs the callback of watch id (nothing for an unknown id).
void RunIoWatch(int id);
