// A pty pair for the driver tests: the far end (master) is read and written by the test,
// the near end's path is what COMn maps to.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

class TPtyPair {
public:
    TPtyPair();
    ~TPtyPair();
    TPtyPair(const TPtyPair&) = delete;
    TPtyPair& operator=(const TPtyPair&) = delete;
    const std::string& DevicePath() const { return path_; }
    int Master() const { return master_; }
    // Everything written, waiting while the pty is full.
    void Send(const std::string& bytes);
    // What arrives within a short while, at most max bytes; stops early once want bytes came.
    std::string Receive(size_t want, size_t max = size_t(-1));
    // What has arrived already, without waiting.
    std::string ReceiveNow();
    // Closes the far end: the near end sees a hang-up.
    void Hangup();

private:
    int master_ = -1;
    std::string path_;
};

// Calls pred until it holds, for at most about two seconds; whether it held.
bool Eventually(const std::function<bool()>& pred);
