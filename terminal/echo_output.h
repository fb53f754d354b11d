// A capture or printer-echo output: a file, or a print job on the printer device.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

// The printer device of the window system (a print dialog, a PDF file); without one the
// printer device is a raw job of the print command.
class TPrinterDevice {
public:
    virtual ~TPrinterDevice() = default;
    // Null with the reason when it cannot be opened; an empty reason when the user cancelled.
    virtual std::FILE* OpenPrinter(std::string& reason) = 0;
    virtual bool ClosePrinter(std::FILE* stream, std::string& reason) = 0;
};

class TEchoOutput {
public:
    TEchoOutput() = default;
    TEchoOutput(const TEchoOutput&) = delete;
    TEchoOutput& operator=(const TEchoOutput&) = delete;
    ~TEchoOutput() { Close(); }

    // mode "ab", "wb" or "r+b"; the printer device names open a print job through printer
    // (or the print command without one).
    bool Open(const std::string& name, const char* mode, TPrinterDevice* printer = nullptr);
    bool IsOpen() const { return file_ != nullptr; }
    // False once any write failed since the output was opened.
    bool Write(const void* bytes, size_t count);
    bool Flush();
    // False when the output could not be completed (a write or the close failed).
    bool Close();
    const std::string& Name() const { return name_; }
    bool Failed() const { return failed_; }
    // Why the last open or close of a print job failed ("" when it did not, or the user
    // cancelled the print dialog).
    const std::string& Reason() const { return reason_; }

private:
    std::FILE* file_ = nullptr;
    bool printer_ = false;
    TPrinterDevice* device_ = nullptr;
    std::string reason_;
    bool failed_ = false;
    std::string name_;
};
