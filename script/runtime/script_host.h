// What the script runtime needs from the rest of the program: the channels, the debugger
// and the host (terminal, port, session, files, dialogs, dialer, windows). The executor
// reaches them only through these interfaces, so it runs headless under tests and fuzzing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "script/runtime/script_debugger.h"

class TScriptExecutor;

// A numbered channel of a script (0 console, 9 line, 1 to 9 disk files).
class TAbsFile {
public:
    virtual ~TAbsFile() = default;
    virtual bool IsEof() = 0;
    virtual int32_t Loc() = 0;
    virtual int32_t Lof() = 0;
    virtual void Seek(int32_t record) = 0;
    virtual void ReadRecord(uint8_t* buffer) = 0;
    virtual bool HasInput() = 0;
    virtual char ReadChar() = 0;
    // INKEY: the next character as a text ("" when none or NUL); the console gives a
    // queued key name first.
    virtual std::string ReadCharString() {
        const char c = ReadChar();
        return c ? std::string(1, c) : std::string();
    }
    // The bytes one record of GET and PUT moves.
    virtual int32_t RecordLength() const { return 1; }
    // Starts reading a line into the buffer (at most size - 1 characters and a NUL); true
    // when it is complete already.
    virtual bool ReadLine(char* buffer, int16_t size) = 0;
    virtual void Write(const char* data, int16_t count) = 0;
    virtual void WriteString(std::string_view text) = 0;
    virtual void WriteNewline() = 0;
    // Goes on with a line that ReadLine left incomplete.
    virtual bool ContinueLine() { return false; }
};

// The rest of the program as a script sees it. Everything reports "not there" by default,
// so a script that uses a part the host does not offer stops with a clear message.
class TScriptHost {
public:
    virtual ~TScriptHost() = default;

    // The live channels of a new executor: console (0) and line (9). Null leaves the
    // channel closed (PRINT # to it is error 9).
    virtual std::unique_ptr<TAbsFile> MakeConsoleChannel(TScriptExecutor&) { return nullptr; }
    virtual std::unique_ptr<TAbsFile> MakeCommChannel(TScriptExecutor&) { return nullptr; }

    // A built-in the runtime does not carry out itself (files, terminal, port, session,
    // phonebook, dialer, transfers, windows, dialogs, events). It pops its arguments and
    // pushes its result through the executor; false: the host does not offer it.
    virtual bool CallBuiltin(TScriptExecutor&, int16_t /*number*/) { return false; }
    // The 16-bit setting behind a get/set switch built-in (ADDLFTOCR, DOORWAY, DUPLEX,
    // HOSTECHO, SCROLLBACKRECORD, STRIPHIBIT, TIMEOUT); null when the host has none.
    virtual int16_t* Switch(int16_t /*number*/) { return nullptr; }
    // The switch's setting may have been written: the host applies it.
    virtual void SwitchChanged(int16_t /*number*/) {}
    // Runs the dialog of the template (the data block's bytes) on the record variable at
    // varOffset; false: dialogs are not available.
    virtual bool RunDialog(TScriptExecutor&, std::string_view /*dialogTemplate*/,
                           int32_t /*varOffset*/, int32_t& /*result*/) {
        return false;
    }
    // A dialog's control handler returned (LEAVE with return address -1 or -2).
    virtual void DialogHandlerDone(int32_t /*result*/) {}

    // The emulation's cursor column counted from 1 (POS).
    virtual int CursorColumn() { return 1; }
    // Carrier detect of the port.
    virtual bool Carrier() { return false; }
    // The default beep: BEEP, and typing into a full key queue.
    virtual void Beep() {}
    // SYSTEM: end the program.
    virtual void QuitProgram() {}
    // Characters typed while the script waits in WAITFOR go to the remote.
    virtual void SendToRemote(std::string_view /*bytes*/) {}
    // The result code the last file transfer left.
    virtual uint16_t TransferResult() { return 0; }
    // Whether a script may call functions of the outside library of that name (DECLARE ...
    // LIB); the program's list is zvwin.ini [Scripts] AllowedLibraries.
    virtual bool LibraryAllowed(const std::string& /*library*/) { return false; }
    // The image's header was refused: message 600 with the path.
    virtual void ReportNeedsRecompile(const std::string& /*path*/) {}
};

// Whether the list (names separated by commas, semicolons or blanks) holds the library name
// exactly as a script's DECLARE gives it.
bool LibraryListed(std::string_view list, std::string_view library);
