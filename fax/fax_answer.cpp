#include "fax/fax_answer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "fax/class1_fax.h"
#include "fax/class2_fax.h"
#include "platform/sys/host_files.h"
#include "ports/abstract_port.h"

namespace fax {
namespace {

bool Contains(const std::string& line, std::string_view what) {
    return line.find(what) != std::string::npos;
}

void FlushBoth(TAbstractPort& port) {
    port.FlushInput();
    port.FlushOutput();
}

} // namespace

std::unique_ptr<TAbstractFax> DetectFaxModem(TAbstractPort& port, int32_t maxSpeed, bool fine,
                                             std::string_view localId, bool softwareFlow) {
    std::string line;
    do {
        SendPortString(port, "ATE0V1\r");
        ReadPortLine(port, line, 255, 5);
        if (line == "ATE0V1")
            ReadPortLine(port, line, 255, 5);
    } while (Contains(line, "RING"));
    do {
        SendPortString(port, "AT+FCLASS=?\r");
        ReadPortLine(port, line, 255, 5);
    } while (Contains(line, "RING"));
    int level = 0;
    size_t start = 0;
    for (;;) {
        const size_t comma = line.find(',', start);
        const std::string field = line.substr(start, comma - start);
        if (field == "1")
            level = std::max(level, 1);
        else if (field == "2")
            level = 2;
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    ReadPortLine(port, line, 255, 5); // the OK after the list
    if (level == 2)
        return std::make_unique<TClass2Fax>(port, maxSpeed, fine, localId, softwareFlow);
    if (level == 1)
        return std::make_unique<TClass1Fax>(port, maxSpeed, fine, localId, softwareFlow);
    return nullptr;
}

std::string ReserveReceivedFaxFile(const std::string& folder) {
    if (!hostfs::DirectoryExists(folder) && !hostfs::MakeDirectory(folder))
        return {};
    return CreateReceivedFaxFile(folder);
}

bool AnswerFaxCall(TFaxAnswerHost& host, TAbstractPort& port, std::unique_ptr<TAbstractFax> engine,
                   const std::string& path, std::string_view localId) {
    // Whatever ends the call before phase B, the reserved name goes.
    auto noCall = [&] {
        engine.reset();
        std::remove(path.c_str());
        return false;
    };
    if (!engine) {
        engine = DetectFaxModem(port, 9600, false, localId, host.SoftwareFlow());
        if (!engine) {
            host.MessageBox(kStrNoFaxModem);
            return noCall();
        }
        engine->SetStatusDialog(host.CreateReceiveStatus());
        if (!engine->InitAnswer()) {
            host.MessageBox(kStrModemInitFailed);
            return noCall();
        }
    }
    FlushBoth(port);
    SendPortString(port, "ATA\r");
    std::string line;
    int rings = 0;
    for (;;) {
        if (line == "CONNECT" || line == "+FCON") {
            bool received = engine->ReceiveFaxFile(path);
            engine.reset();
            return received;
        }
        if (!ReadPortLine(port, line, 255, 30))
            return noCall();
        if (line == "RING" && ++rings == 2) {
            rings = 0;
            FlushBoth(port);
            SendPortString(port, "ATA\r");
        }
    }
}

void TAutoFaxManager::Poll() {
    switch (state_) {
    case kInitialise:
        if (failed_)
            return; // the log is stopping auto receive
        host_.ShowLogStatus(kStrFaxInitializing);
        engine_ =
            DetectFaxModem(port_, host_.FaxSpeed(), true, host_.LocalId(), host_.SoftwareFlow());
        if (!engine_ || !engine_->InitAnswer()) {
            host_.MessageBox(engine_ ? kStrModemInitFailed : kStrNoFaxModem);
            engine_.reset();
            failed_ = true;
            host_.StopAutoReceive();
            return;
        }
        FlushBoth(port_);
        host_.ShowLogStatus(kStrFaxWaitingForRing);
        state_ = kIdle;
        return;
    case kIdle:
        if (port_.ByteReady()) {
            reader_ = std::make_unique<TFaxLineReader>(port_);
            reader_->Start(255, 10);
            state_ = kRead;
        }
        return;
    case kRead: {
        TFaxLineReader::TResult r = reader_->Poll();
        if (r == TFaxLineReader::kPending)
            return;
        std::string line = r == TFaxLineReader::kLine ? reader_->Line() : std::string();
        reader_.reset();
        for (char& c : line)
            c = char(std::toupper(uint8_t(c)));
        state_ = Contains(line, "RING") ? kAnswer : kIdle;
        return;
    }
    case kAnswer:
        host_.ShowLogStatus(kStrFaxAnswering);
        path_ = ReserveReceivedFaxFile(host_.ReceiveFolder());
        if (path_.empty()) {
            host_.ShowLogStatus(kStrNoReceiveFile);
        } else {
            engine_->SetStatusDialog(host_.CreateReceiveStatus());
            if (AnswerFaxCall(host_, port_, std::move(engine_), path_))
                host_.PlayFaxReceived();
        }
        engine_.reset();
        state_ = kLog;
        return;
    case kLog:
        if (!path_.empty() && hostfs::FileExists(path_))
            host_.AddToLog(path_);
        path_.clear();
        FlushBoth(port_);
        state_ = kInitialise;
        return;
    }
}

} // namespace fax
