// The file, directory and channel built-ins. Names from scripts reach the host's files
// through ScriptHostPath; this host has one drive, C.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "script/runtime/builtins.h"
#include "script/runtime/disk_file.h"
#include "script/runtime/file_search.h"
#include "script/runtime/script_executor.h"

namespace fs = std::filesystem;
using namespace scriptimage;

namespace {

enum : uint16_t {
    kClose = 8,
    kDel = 14,
    kEof = 18,
    kExists = 20,
    kFindFirst = 22,
    kFindNext = 23,
    kFreeFile = 25,
    kGet = 26,
    kInkey = 29,
    kKill = 33,
    kLoc = 38,
    kLof = 40,
    kMkDir = 44,
    kName = 45,
    kOpen = 47,
    kPut = 50,
    kReset = 51,
    kRmDir = 53,
    kSeekGet = 57,
    kSeekSet = 58,
    kChDir = 88,
    kChDrive = 89,
    kConfigCaptureFile = 90,
    kConfigDownloadPath = 91,
    kConfigLogFile = 92,
    kConfigScriptPath = 93,
    kConfigScrollbackFile = 94,
    kConfigTrapFile = 95,
    kConfigUploadPath = 96,
    kCurDir = 97,
    kCurDrive = 98,
};

// SEARCHREC: 21 reserved bytes (here the search's number and the next entry), attribute,
// time, date, size, 13 bytes of name.
constexpr int32_t kSearchRecSize = 43;
constexpr int32_t kOffAttribute = 21, kOffTime = 22, kOffDate = 24, kOffSize = 26, kOffName = 30;

TAbsFile& OpenChannel(TScriptExecutor& x, int32_t n) {
    TAbsFile* ch = n >= 0 && n <= 9 ? x.Channel(n) : nullptr;
    if (!ch)
        x.RaiseScriptError(kErrFileNumber);
    return *ch;
}

std::string PathArgument(TScriptExecutor& x) {
    return ScriptHostPath(x.PopString().Text());
}

// Fills the record from entry `index` of the search; false when there is none.
bool FillSearchRecord(TScriptExecutor& x, int32_t record, uint32_t id, uint32_t index) {
    const std::vector<TFoundFile>* found = x.Searches().Find(id);
    uint8_t* r = x.WriteVariable(record, kSearchRecSize);
    if (!found || index >= found->size())
        return false;
    const TFoundFile& f = (*found)[index];
    const uint32_t next = index + 1;
    std::memcpy(r, &id, 4);
    std::memcpy(r + 4, &next, 4);
    r[kOffAttribute] = f.attribute;
    std::memcpy(r + kOffTime, &f.time, 2);
    std::memcpy(r + kOffDate, &f.date, 2);
    std::memcpy(r + kOffSize, &f.size, 4);
    std::memset(r + kOffName, 0, 13);
    std::memcpy(r + kOffName, f.name.data(), std::min<size_t>(f.name.size(), 12));
    return true;
}

void PushConfig(TScriptExecutor& x, uint16_t number) {
    const TZevlinConfig& c = Settings().Config;
    switch (number) {
    case kConfigCaptureFile:
        x.PushNewString(FieldString(c.CaptureFile));
        break;
    case kConfigDownloadPath:
        x.PushNewString(FieldString(c.DownloadDir));
        break;
    case kConfigLogFile:
        x.PushNewString(FieldString(c.LogFile));
        break;
    case kConfigScriptPath:
        x.PushNewString(FieldString(c.ScriptDir));
        break;
    case kConfigScrollbackFile:
        x.PushNewString(FieldString(c.ScrollbackFile));
        break;
    case kConfigTrapFile:
        x.PushNewString(FieldString(c.ScreenTrapFile));
        break;
    default:
        x.PushNewString(FieldString(c.UploadDir));
        break;
    }
}

void Open(TScriptExecutor& x) {
    const int32_t length = x.PopValue();
    const int32_t n = x.PopValue();
    for (int i = 0; i < 4; ++i) // access and lock: one user, one program
        x.PopValue();
    const int32_t mode = x.PopValue();
    const std::string path = PathArgument(x);
    if (n < 1 || n > 9)
        x.RaiseScriptError(kErrFileNumber);
    x.SetChannel(n, nullptr);
    auto file = std::make_unique<TDiskFile>(path, mode, length);
    if (!file->IsOpen())
        x.RaiseScriptError(kErrOpenFile);
    x.SetChannel(n, std::move(file));
}

// GET and PUT move one record between the channel and the variable, which must lie
// inside the variable segment as a whole.
void GetPut(TScriptExecutor& x, bool get) {
    const int32_t var = x.PopValue();
    const int32_t record = x.PopValue();
    int32_t n = x.PopValue();
    if (n == kOmittedArgument)
        n = 0;
    TAbsFile& ch = OpenChannel(x, n);
    if (record > 0)
        ch.Seek(record);
    const int32_t length = ch.RecordLength();
    if (get)
        ch.ReadRecord(x.WriteVariable(var, length));
    else
        ch.Write(reinterpret_cast<const char*>(x.ReadVariable(var, length)), 1);
}

bool ChangeDrive(const std::string& text) {
    // This host has no drives: C stands for the one file system, every other letter fails.
    return !text.empty() && std::toupper(static_cast<unsigned char>(text[0])) == 'C';
}

} // namespace

bool FileBuiltin(TScriptExecutor& x, uint16_t number) {
    switch (number) {
    case kOpen:
        Open(x);
        return true;
    case kClose: {
        const int32_t n = x.PopValue();
        if (n < 1 || n > 9 || !x.Channel(n))
            x.RaiseScriptError(kErrFileNumber);
        x.SetChannel(n, nullptr);
        return true;
    }
    case kReset:
        for (int n = 1; n <= 9; ++n)
            if (n != x.DefaultChannel())
                x.SetChannel(n, nullptr);
        return true;
    case kFreeFile: {
        int32_t free = -1;
        for (int n = 1; n <= 9 && free < 0; ++n)
            if (!x.Channel(n))
                free = n;
        x.PushInteger(free);
        return true;
    }
    case kEof:
        x.PushInteger(OpenChannel(x, x.PopValue()).IsEof() ? -1 : 0);
        return true;
    case kLoc:
    case kSeekGet:
        x.PushInteger(OpenChannel(x, x.PopValue()).Loc());
        return true;
    case kLof:
        x.PushInteger(OpenChannel(x, x.PopValue()).Lof());
        return true;
    case kSeekSet: {
        const int32_t position = x.PopValue();
        OpenChannel(x, x.PopValue()).Seek(position);
        return true;
    }
    case kGet:
    case kPut:
        GetPut(x, number == kGet);
        return true;
    case kInkey: {
        int32_t n = x.PopValue();
        if (n == kOmittedArgument)
            n = 0;
        TAbsFile& ch = OpenChannel(x, n);
        if (ch.HasInput()) {
            x.PushNewString(ch.ReadCharString());
        } else {
            x.PushNewString("");
            x.RequestYield();
        }
        return true;
    }
    case kKill:
    case kDel:
        std::remove(PathArgument(x).c_str());
        return true;
    case kName: {
        const std::string to = PathArgument(x);
        const std::string from = PathArgument(x);
        // As DOS: a name already taken is not overwritten.
        std::error_code ec;
        if (from.empty() || to.empty() || fs::exists(fs::symlink_status(to, ec)) ||
            std::rename(from.c_str(), to.c_str()) != 0)
            x.RaiseScriptError(kErrRename);
        return true;
    }
    case kMkDir: {
        const std::string path = PathArgument(x);
        std::error_code ec;
        if (path.empty() || !fs::create_directory(path, ec))
            x.RaiseScriptError(kErrPathNotFound);
        return true;
    }
    case kRmDir: {
        const std::string path = PathArgument(x);
        std::error_code ec;
        if (path.empty() || !hostfs::DirectoryExists(path) || !fs::remove(path, ec))
            x.RaiseScriptError(kErrPathNotFound);
        return true;
    }
    case kChDir: {
        const std::string path = PathArgument(x);
        if (path.empty() || !hostfs::ChangeDirectory(path))
            x.RaiseScriptError(kErrPathNotFound);
        return true;
    }
    case kChDrive:
        if (!ChangeDrive(x.PopString().Text()))
            x.RaiseScriptError(kErrPathNotFound);
        return true;
    case kCurDir:
        x.PushNewString(hostfs::CurrentDirectory());
        return true;
    case kCurDrive:
        x.PushNewString("C");
        return true;
    case kExists: {
        const std::string path = PathArgument(x);
        std::error_code ec;
        x.PushInteger(!path.empty() && fs::exists(path, ec) ? -1 : 0);
        return true;
    }
    case kFindFirst: {
        const int32_t record = x.PopValue();
        const int32_t attributes = x.PopValue();
        const std::string pattern = PathArgument(x);
        const uint32_t id = x.Searches().Add(FindFiles(pattern, uint8_t(attributes)));
        x.PushInteger(FillSearchRecord(x, record, id, 0) ? 0 : -1);
        return true;
    }
    case kFindNext: {
        const int32_t record = x.PopValue();
        uint32_t id = 0, next = 0;
        const uint8_t* r = x.ReadVariable(record, kSearchRecSize);
        std::memcpy(&id, r, 4);
        std::memcpy(&next, r + 4, 4);
        x.PushInteger(FillSearchRecord(x, record, id, next) ? 0 : -1);
        return true;
    }
    case kConfigCaptureFile:
    case kConfigDownloadPath:
    case kConfigLogFile:
    case kConfigScriptPath:
    case kConfigScrollbackFile:
    case kConfigTrapFile:
    case kConfigUploadPath:
        PushConfig(x, number);
        return true;
    default:
        return false;
    }
}
