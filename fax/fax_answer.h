// Where fax sessions start: detecting the fax modem (and making its engine), answering a
// ringing line into a received-fax file, and the automatic receiver that the receive log
// steps while auto receive is on.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "app/tick_timer.h"
#include "fax/fax_session.h"

namespace fax {

// Asks the modem which fax classes it offers; class 2 wins over class 1. Null for none.
std::unique_ptr<TAbstractFax> DetectFaxModem(TAbstractPort& port, int32_t maxSpeed, bool fine,
                                             std::string_view localId, bool softwareFlow);

// What answering needs of the program: messages, the receive progress view, the device.
class TFaxAnswerHost {
public:
    virtual ~TFaxAnswerHost() = default;
    virtual void MessageBox(uint16_t textId) = 0; // caption "Error"
    virtual std::unique_ptr<TFaxStatusView> CreateReceiveStatus() = 0;
    virtual bool SoftwareFlow() = 0; // the current device uses XON/XOFF
};

// Reserves a new received-fax file ("FAX" and six characters, 0600) in the receive folder,
// made when missing; "" when neither works.
std::string ReserveReceivedFaxFile(const std::string& folder);

// Answers the ringing line and receives into the reserved file. Without an engine it detects
// one (9600 bit/s, normal, the local id given) and reports what fails. The engine is gone
// when it returns. True only when the file holds a received page; a call that never reached
// phase B leaves no file.
bool AnswerFaxCall(TFaxAnswerHost& host, TAbstractPort& port, std::unique_ptr<TAbstractFax> engine,
                   const std::string& path, std::string_view localId = {});

// The automatic receiver's side of the receive log.
class TAutoFaxHost : public TFaxAnswerHost {
public:
    virtual void ShowLogStatus(uint16_t textId) = 0;
    // Detection or initialisation failed: auto receive is to stop.
    virtual void StopAutoReceive() = 0;
    virtual int32_t FaxSpeed() = 0;    // the current device's, bit/s
    virtual std::string LocalId() = 0; // the configured own fax number
    virtual std::string ReceiveFolder() = 0;
    virtual void PlayFaxReceived() = 0;
    // A call ended: the file (when any) joins the log.
    virtual void AddToLog(const std::string& path) = 0;
};

class TAutoFaxManager {
public:
    enum TState { kInitialise = 0, kIdle = 1, kRead = 2, kAnswer = 3, kLog = 4 };
    TAutoFaxManager(TAbstractPort& port, TAutoFaxHost& host) : port_(port), host_(host) {}
    // Deleting the engine hangs up.
    ~TAutoFaxManager() = default;
    void Poll();
    TState State() const { return state_; }

private:
    TAbstractPort& port_;
    TAutoFaxHost& host_;
    TState state_ = kInitialise;
    std::unique_ptr<TAbstractFax> engine_;
    std::unique_ptr<TFaxLineReader> reader_;
    std::string path_;
    bool failed_ = false;
};

} // namespace fax
