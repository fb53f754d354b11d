// The built-ins through which a script adds phonebook entries, opens another phonebook,
// starts the dialer, reads the logon data of the current connection and starts transfers.
// The program's phonebook, dialer and transfer front end come in through TScriptDialServices,
// so these run headless under tests.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "phonebook/phone_group.h"
#include "script/runtime/script_host.h"

class TPhoneBook;
struct TPhoneEntry;

class TScriptDialServices {
public:
    virtual ~TScriptDialServices() = default;
    // The open phonebook; null when there is none.
    virtual TPhoneBook* PhoneBook() = 0;
    // Start the dialer over the members of the list, or on the one entry, and set dialing
    // active; false when nothing started (a run is going).
    virtual bool StartDialing(TPhoneBook& book, TPhoneGroup& list) = 0;
    virtual bool StartManualDial(const TPhoneEntry& entry) = 0;
    virtual int EmulationNumber() = 0;
    // The display position of the current connection's entry, -1 when none.
    virtual int CurrentEntry() = 0;
    // Transfer starts; true when the transfer runs.
    virtual bool StartDownload(int16_t protocol, const std::string& name) = 0;
    virtual bool StartUpload(int16_t protocol, std::vector<std::string> files) = 0;
    virtual bool StartBPlus() = 0;
    virtual std::string DownloadFolder() = 0;
    virtual std::string UploadFolder() = 0;
    // The program's transfer status word.
    virtual uint16_t TransferResult() = 0;
    virtual void SetTransferResult(uint16_t code) = 0;
};

class TScriptDialBuiltins : public TScriptHost {
public:
    // The result of a transfer that could not start.
    static constexpr uint16_t kStartFailed = 8904;
    // The bytes of a script's PHONEENTRY record.
    static constexpr int32_t kPhoneRecordSize = 622;

    explicit TScriptDialBuiltins(TScriptDialServices& services) : services_(services) {}

    bool CallBuiltin(TScriptExecutor& x, int16_t number) override;
    uint16_t TransferResult() override { return services_.TransferResult(); }
    // The script's dial list (program-wide: it outlives the script).
    TPhoneGroup& DialList() { return dialList_; }

    // UPLOAD's file list: the words of the text; a word without a folder (no backslash or
    // slash) lies in the upload
    // folder.
    static std::vector<std::string> UploadList(const std::string& names,
                                               const std::string& uploadFolder);

private:
    void AddEntry(TScriptExecutor& x);
    int32_t LoadPhoneBook(const std::string& name);
    void Dial(TScriptExecutor& x, TPhoneBook& book);
    void StartTransfer(TScriptExecutor& x, bool upload);

    TScriptDialServices& services_;
    TPhoneGroup dialList_;
};
