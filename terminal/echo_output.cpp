/*
 * Writes a byte stream to a host file or a print job and remembers any write failure until Close
 * reports it. Open chooses where the stream comes from, and Close relies on that choice to release
 * it by the matching call.
 */
#include "terminal/echo_output.h"

#include <cstring>

#include "platform/sys/file_stream.h"
#include "platform/ui/printer_device.h"

bool TEchoOutput::Open(const std::string& name, const char* mode, TPrinterDevice* printer) {
    Close();
    failed_ = false;
    reason_.clear();
    name_ = name;
    printer_ = IsPrinterDevice(name);
    device_ = printer;
    if (printer_ && device_) {
        file_ = device_->OpenPrinter(reason_);
    } else if (printer_) {
        file_ = OpenPrinterDevice();
        if (!file_ && !PrintCommandAvailable())
            reason_ = PrintCommandMissingText();
    } else {
        file_ = hostfs::OpenStream(name, mode);
    }
    // Mode "r+b" cannot create a file, so a file that will not open that way is created with "wb".
    if (!file_ && !printer_ && std::strcmp(mode, "r+b") == 0)
        file_ = hostfs::OpenStream(name, "wb");
    return file_ != nullptr;
}

bool TEchoOutput::Write(const void* bytes, size_t count) {
    if (!file_)
        return false;
    if (count && std::fwrite(bytes, 1, count, file_) != count)
        failed_ = true;
    return !failed_;
}

bool TEchoOutput::Flush() {
    if (file_ && std::fflush(file_) != 0)
        failed_ = true;
    return !failed_;
}

bool TEchoOutput::Close() {
    if (!file_)
        return true;
    bool ok = !printer_ ? std::fclose(file_) == 0
              : device_ ? device_->ClosePrinter(file_, reason_)
                        : ClosePrinterDevice(file_);
    file_ = nullptr;
    // A write that failed earlier makes the result false even when the stream itself closes well.
    ok = ok && !failed_;
    failed_ = false;
    return ok;
}
