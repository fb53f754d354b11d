/*
 * Opens a pty pair and plays the far end of a serial line through its master side. The near end is
 * closed at once and known only by its path, which the driver opens itself. The master does not
 * block, so Send and Receive wait with poll, and ReceiveNow simply stops when nothing is left.
 */
#include "tests/platform/comm/pty_pair.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <unistd.h>

TPtyPair::TPtyPair() {
    int slave = -1;
    char name[256] = {};
    if (openpty(&master_, &slave, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    path_ = name;
    ::close(slave);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

TPtyPair::~TPtyPair() {
    Hangup();
}

void TPtyPair::Hangup() {
    if (master_ >= 0)
        ::close(master_);
    // The mark makes a second call harmless, as when a test hangs up and the destructor follows.
    master_ = -1;
}

void TPtyPair::Send(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            throw std::runtime_error("pty write failed");
        } else {
            // The pty is full or the call was interrupted: wait up to 100 ms for room, then try
            // again with the remaining bytes.
            pollfd p{master_, POLLOUT, 0};
            ::poll(&p, 1, 100);
        }
    }
}

std::string TPtyPair::Receive(size_t want, size_t max) {
    std::string out;
    char buf[4096];
    // Twenty empty waits of 100 ms end the wait, about two seconds in all.
    for (int idle = 0; out.size() < want && idle < 20;) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            ++idle;
            continue;
        }
        ssize_t n = ::read(master_, buf, std::min(sizeof buf, max - out.size()));
        if (n <= 0)
            break;
        out.append(buf, size_t(n));
        if (out.size() >= max)
            break;
    }
    return out;
}

std::string TPtyPair::ReceiveNow() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(master_, buf, sizeof buf)) > 0)
        out.append(buf, size_t(n));
    return out;
}

bool Eventually(const std::function<bool()>& pred) {
    for (int i = 0; i < 2000; ++i) {
        if (pred())
            return true;
        ::poll(nullptr, 0, 1);
    }
    return pred();
}
