#include "script/runtime/dial_builtins.h"

#include <algorithm>
#include <cstring>

#include "phonebook/phone_book.h"
#include "platform/sys/host_files.h"
#include "script/runtime/disk_file.h"
#include "script/runtime/script_executor.h"

namespace {

enum : int16_t {
    kAddEntry = 81,
    kDialNext = 101,
    kDownload = 103,
    kLoadPhn = 110,
    kLastConnectPassword = 118,
    kReceiveFile = 122,
    kSendFile = 129,
    kUpload = 140,
    kLastConnectUserId = 141,
    kDialEntry = 147,
    kDialGroup = 148,
    kDialManual = 149,
    kDialSearch = 150,
};

constexpr int16_t kProtocolBPlus = 9;

// A fixed-length text of the record into an entry field: up to the first NUL, cut to the
// field (which keeps its NUL).
template <size_t N> void CopyText(char (&to)[N], const uint8_t*& from, size_t width) {
    const size_t n = std::min(strnlen(reinterpret_cast<const char*>(from), width), N - 1);
    std::memcpy(to, from, n);
    from += width;
}

template <class T> T Take(const uint8_t*& from) {
    T v;
    std::memcpy(&v, from, sizeof v);
    from += sizeof v;
    return v;
}

} // namespace

std::vector<std::string> TScriptDialBuiltins::UploadList(const std::string& names,
                                                         const std::string& uploadFolder) {
    std::vector<std::string> files;
    size_t i = 0;
    while (i < names.size()) {
        const size_t start = names.find_first_not_of(' ', i);
        if (start == std::string::npos)
            break;
        const size_t end = std::min(names.find(' ', start), names.size());
        const std::string word = names.substr(start, end - start);
        files.push_back(word.find_first_of("\\/") != std::string::npos
                            ? ScriptHostPath(word)
                            : hostfs::JoinPath(uploadFolder, ScriptHostPath(word)));
        i = end;
    }
    return files;
}

void TScriptDialBuiltins::AddEntry(TScriptExecutor& x) {
    const int32_t offset = x.PopValue();
    const uint8_t* r = x.ReadVariable(offset, kPhoneRecordSize);
    TPhoneEntry e;
    CopyText(e.SYSTEMNAME, r, 27);
    for (auto& number : e.NUMBER)
        CopyText(number, r, 19);
    CopyText(e.USERID, r, 30);
    CopyText(e.PASSWORD, r, 25);
    CopyText(e.MEMOFILE, r, 79);
    CopyText(e.SCRIPTFILE, r, 79);
    CopyText(e.MACROFILE, r, 79);
    CopyText(e.RIPICONDIR, r, 79);
    e.EMULATION = Take<int16_t>(r);
    e.PROTOCOL = Take<int16_t>(r);
    e.FAXONLY = Take<int16_t>(r);
    e.RETRIES = Take<int16_t>(r);
    CopyText(e.DEVICE, r, 20);
    e.CONNECTS = Take<int32_t>(r);
    e.UPLOADS = Take<int32_t>(r);
    e.DOWNLOADS = Take<int32_t>(r);
    e.LASTDATE = Take<int32_t>(r);
    e.LASTTIME = Take<int32_t>(r);
    CopyText(e.ICONFILE, r, 79);
    e.ICONID = Take<int16_t>(r);
    // A full phonebook refuses it without a word.
    if (TPhoneBook* book = services_.PhoneBook())
        book->InsertEntry(e, book->Count());
}

int32_t TScriptDialBuiltins::LoadPhoneBook(const std::string& name) {
    TPhoneBook* book = services_.PhoneBook();
    if (!book)
        return 0;
    const std::string kept = book->FileName();
    if (book->OpenPhoneBook(ScriptHostPath(name)))
        return -1;
    if (!kept.empty())
        book->OpenPhoneBook(kept);
    return 0;
}

void TScriptDialBuiltins::Dial(TScriptExecutor& x, TPhoneBook& book) {
    services_.StartDialing(book, dialList_);
    x.RequestYield();
}

void TScriptDialBuiltins::StartTransfer(TScriptExecutor& x, bool upload) {
    const int16_t protocol = int16_t(x.PopValue());
    const std::string names = x.PopString().Text();
    // The result of this transfer only: nothing an earlier one left.
    services_.SetTransferResult(0);
    bool started = false;
    if (protocol == kProtocolBPlus)
        started = services_.StartBPlus();
    else if (protocol >= 0 && protocol < kProtocolBPlus)
        started = upload
                      ? services_.StartUpload(protocol, UploadList(names, services_.UploadFolder()))
                      : services_.StartDownload(protocol, names.empty() ? services_.DownloadFolder()
                                                                        : ScriptHostPath(names));
    if (!started && services_.TransferResult() == 0)
        services_.SetTransferResult(kStartFailed);
    x.StartTransferWait();
}

bool TScriptDialBuiltins::CallBuiltin(TScriptExecutor& x, int16_t number) {
    switch (number) {
    case kAddEntry:
        AddEntry(x);
        return true;
    case kLoadPhn:
        x.PushInteger(LoadPhoneBook(x.PopString().Text()));
        return true;
    case kLastConnectUserId:
    case kLastConnectPassword: {
        TPhoneBook* book = services_.PhoneBook();
        const int current = services_.CurrentEntry();
        const TPhoneEntry* e = book && current >= 0 ? book->EntryAt(current) : nullptr;
        const char* field = !e ? "" : number == kLastConnectUserId ? e->USERID : e->PASSWORD;
        x.PushNewString(field);
        return true;
    }
    case kDialNext: {
        TPhoneBook* book = services_.PhoneBook();
        if (!book || CountBits(dialList_.members, kMaxPhoneEntries) == 0) {
            x.PushInteger(0);
            return true;
        }
        Dial(x, *book);
        x.PushInteger(-1);
        return true;
    }
    case kDialEntry: {
        const int32_t n = int16_t(x.PopValue());
        TPhoneBook* book = services_.PhoneBook();
        if (!book || n < 1 || n > book->Count())
            return true;
        dialList_.ClearMembers();
        dialList_.AddMember(int(n - 1));
        Dial(x, *book);
        return true;
    }
    case kDialGroup: {
        const std::string name = x.PopString().Text();
        TPhoneBook* book = services_.PhoneBook();
        // A group that is not there dials nothing (the list would be whatever was left).
        if (book && book->Groups().GetGroup(name, dialList_))
            Dial(x, *book);
        return true;
    }
    case kDialManual: {
        const std::string phone = x.PopString().Text();
        TPhoneEntry e;
        std::memcpy(e.NUMBER[0], phone.data(), std::min(phone.size(), sizeof e.NUMBER[0] - 1));
        e.EMULATION = int16_t(services_.EmulationNumber());
        std::strcpy(e.DEVICE, "-Current-");
        services_.StartManualDial(e);
        x.RequestYield();
        return true;
    }
    case kDialSearch: {
        const std::string text = x.PopString().Text();
        if (TPhoneBook* book = services_.PhoneBook()) {
            book->TagMatching(dialList_, text.c_str());
            Dial(x, *book);
        }
        return true;
    }
    case kDownload:
    case kReceiveFile:
        StartTransfer(x, false);
        return true;
    case kUpload:
    case kSendFile:
        StartTransfer(x, true);
        return true;
    default:
        return false;
    }
}
