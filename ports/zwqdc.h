// The exports of the ports and device-setup library libzwqdc.so: its exit, the help
// window and the F1 hook of its dialogs, the quick-configuration wizard, the new settings
// file and the DOS phonebook conversion. The control wrappers it also exports are in
// ports/control_wrappers.h.
#pragma once
#include <cstdint>

#include "platform/ui/window.h"

struct TDevice;
struct TMsg;

#define ZWQDC_EXPORT __attribute__((visibility("default")))

// Library exit: removes the F1 hook when one is installed. Also run when the library is
// unloaded.
ZWQDC_EXPORT int WEP(int exitType);
// The window that owns the help of the library's dialogs (nullptr: no help is shown).
ZWQDC_EXPORT HWND SetHelpWindowHandle(HWND window);
// The F1 hook of the library's dialogs: F1 in a dialog box asks the nearest window object
// for Help (command 998). Nonzero when it handled the message.
ZWQDC_EXPORT LRESULT MsgFilter(int code, WPARAM wParam, TMsg* msg);
ZWQDC_EXPORT void InstallMsgFilter();
ZWQDC_EXPORT void RemoveMsgFilter();
// The quick-configuration wizard: builds a device for a modem from the table zvpro.ddt.
// 1 when the record was replaced; 0 on Cancel or without a table (record untouched).
// A nonzero templateFlag chooses the grey dialog templates.
ZWQDC_EXPORT int DeviceQuickConfig(TWindow* parent, TDevice& device, int templateFlag);
// Prepares zvwin.cnf in directory (read, else defaults written), writes the RIP sounds of
// zvwin.ini there, stores the given folders and files and configures device 0 with the
// wizard. 1 when a device was configured. The caller's texts are not changed.
ZWQDC_EXPORT int CreateNewCnf(HWND parent, const char* directory, const char* scriptDir,
                              const char* uploadDir, const char* downloadDir,
                              const char* ripIconDir, const char* faxReceiveDir,
                              const char* coverSheetFile, const char* macroFile, int templateFlag);
// Converts a DOS phonebook (*.fon) into a phonebook file. Without a source or a target the
// dialog "Phonebook Conversion" asks for both. An existing target is replaced or appended
// to only when the user says so. 1 when the conversion ran; 0 when it was cancelled or
// failed (the reason was shown).
ZWQDC_EXPORT int FonConvert(HWND owner, const char* source, const char* target, const char* device,
                            int append);
