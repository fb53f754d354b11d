// A capture or printer-echo output: a file, or a print job on the printer device.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

class TEchoOutput {
public:
    TEchoOutput() = default;
    TEchoOutput(const TEchoOutput&) = delete;
    TEchoOutput& operator=(const TEchoOutput&) = delete;
    ~TEchoOutput() { Close(); }

    // mode "ab", "wb" or "r+b"; the printer device names open a print job.
    bool Open(const std::string& name, const char* mode);
    bool IsOpen() const { return file_ != nullptr; }
    // False once any write failed since the output was opened.
    bool Write(const void* bytes, size_t count);
    bool Flush();
    // False when the output could not be completed (a write or the close failed).
    bool Close();
    const std::string& Name() const { return name_; }
    bool Failed() const { return failed_; }

private:
    std::FILE* file_ = nullptr;
    bool printer_ = false;
    bool failed_ = false;
    std::string name_;
};
