// The compiled script image ("scc") shared by the script compiler library and the
// interpreter: header layout, opcode and operator numbers, built-in routine numbers, and
// the progress and error records the compiler library exchanges with the program.
#pragma once
#include <cstddef>
#include <cstdint>

namespace scriptimage {

// Header: magic "KBWT", version '3', built-in count, static area size, data-table offset.
inline constexpr uint8_t kMagicBytes[4] = {'K', 'B', 'W', 'T'};
inline constexpr uint32_t kMagic = 0x5457424B; // the magic read as a little-endian int32
inline constexpr uint8_t kVersion = '3';
inline constexpr int16_t kBuiltinCount = 154;
inline constexpr size_t kOffMagic = 0;
inline constexpr size_t kOffVersion = 4;
inline constexpr size_t kOffBuiltinCount = 5;
inline constexpr size_t kOffStaticSize = 7;
inline constexpr size_t kOffDataTable = 9;
inline constexpr size_t kHeaderSize = 13;
// Left-out optional numeric argument of a built-in.
inline constexpr int32_t kOmittedArgument = static_cast<int32_t>(kMagic);
// Cells of the executor's value stack.
inline constexpr int kValueStackCells = 32;
// A library call's REAL argument carries this size in place of 4: the same four bytes,
// passed as a C float (which the platform's convention may place apart from integers).
inline constexpr int32_t kLibraryRealArgument = -4;
// Added to a library call's argument count when the function returns a REAL (a C float).
inline constexpr int32_t kLibraryRealResult = 0x10000;

enum Opcode : uint8_t {
    OP_CALLLIB = 0,
    OP_CALLBUILTIN = 1, // int16 built-in number
    OP_TESTERR = 2,     // int16 error code
    OP_ABSADDR = 3,
    OP_CSTRTOSTR = 4,
    OP_INTTOREAL = 5,
    OP_REALTOINT = 6,
    OP_STRTOCSTR = 7,
    OP_COPYBLOCK = 8, // int16 byte count
    OP_RUNDIALOG = 9, // int32 data offset of the template
    OP_POP = 10,
    OP_POPSTR = 11,
    OP_DUP2 = 12,
    OP_DUP = 13,
    OP_ENDSCRIPT = 14,
    OP_ENTER = 15,      // int16 routine, int32 handler, int16 frame size, int16 parameters
    OP_LOADFIXSTR = 16, // int16 length
    OP_LOADINT = 17,    // uint8 size
    OP_LOADSTR = 18,
    OP_INPUTBYTE = 19,
    OP_INPUTINT = 20,
    OP_INPUTLONG = 21,
    OP_INPUTREAL = 22,
    OP_INPUTSTR = 23,
    OP_JUMP = 24,  // uint8 kind, int32 target; kind 5 also int16 routine number
    OP_LEAVE = 25, // int16 frame size
    OP_INTOP = 26, // uint8 operator
    OP_REALOP = 27,
    OP_STROP = 28,
    OP_PRINTINT = 29,
    OP_PRINTEOL = 30,
    OP_PRINTREAL = 31,
    OP_PRINTSTR = 32,
    OP_PUSHADDR = 33, // int16 variable offset
    OP_PUSH0 = 34,
    OP_PUSHBYTE = 35,  // uint8
    OP_PUSHSHORT = 36, // int16
    OP_PUSHLONG = 37,  // int32
    OP_PUSHREAL = 38,  // 4 bytes IEEE single
    OP_PUSHSTR = 39,   // int32 data offset
    OP_GOSUBRET = 40,
    OP_CHECKJUMP = 41,
    OP_STOREFIXSTR = 42, // int16 length
    OP_STOREINT = 43,    // uint8 size
    OP_STORESTR = 44,
    OP_CLEAR = 45, // int16 offset, int16 byte count
    OP_SWAP = 46,
    OP_CHECK = 47,     // uint8 run-time error
    OP_WHENEVENT = 48, // uint8 event kind, then a JUMP kind 0 over the handler
    OP_ENDWHEN = 49,
    OP_FREESTR = 50,
    OP_LAST = 50
};

enum Operator : uint8_t {
    OPR_NOP = 0,
    OPR_NEG = 1,
    OPR_NOT = 2,
    OPR_POW = 3,
    OPR_MUL = 4,
    OPR_DIV = 5,
    OPR_IDIV = 6,
    OPR_MOD = 7,
    OPR_ADD = 8,
    OPR_SUB = 9,
    OPR_EQ = 10,
    OPR_NE = 11,
    OPR_LT = 12,
    OPR_LE = 13,
    OPR_GT = 14,
    OPR_GE = 15,
    OPR_AND = 16,
    OPR_OR = 17,
    OPR_XOR = 18,
    OPR_EQV = 19,
    OPR_IMP = 20
};

enum JumpKind : uint8_t {
    JK_GOTO = 0,
    JK_CALL = 1,
    JK_GOSUB = 2,
    JK_IFFALSE = 3,
    JK_IFTRUE = 4,
    JK_WHENGOTO = 5
};
inline constexpr size_t kJumpSize = 6;
inline constexpr size_t kWhenJumpSize = 8;

enum WhenKind : uint8_t { WK_MATCH = 1, WK_QUIET = 2, WK_TIME = 3 };

// Dialog control kinds of a template's control records.
enum ControlKind : int16_t {
    CK_CHECKBOX = 1,
    CK_COMBOBOX = 2,
    CK_CTEXT = 3,
    CK_DEFPUSHBUTTON = 4,
    CK_EDITTEXT = 5,
    CK_GROUPBOX = 6,
    CK_LISTBOX = 7,
    CK_LTEXT = 8,
    CK_PUSHBUTTON = 9,
    CK_RADIOBUTTON = 10,
    CK_RTEXT = 11
};

// Built-in routines: the number is the position in this table. Signature letters:
// '%' INTEGER, '&' LONG, '!' REAL, '$' STRING, 'S' SEARCHREC, 'P' PHONEENTRY, ' ' any
// variable. Result 0 for a SUB.
struct TBuiltinInfo {
    const char* name;
    char result;
    const char* signature;
    bool pure;
    bool lastOptional;
};

inline constexpr TBuiltinInfo kBuiltins[kBuiltinCount] = {
    {"ABS", '&', "&", true, false},
    {"ABS", '!', "!", true, false},
    {"ASC", '%', "$", true, false},
    {"ATN", '!', "!", true, false},
    {"BEEP", 0, "", false, false},
    {"CARRIER", '%', "", false, false},
    {"CHAIN", 0, "$", false, false},
    {"CHR", '$', "%", true, false},
    {"CLOSE", 0, "%", false, false},
    {"CLS", 0, "", false, false},
    {"COLOR", 0, "%", false, false},
    {"COLOR", 0, "%%", false, false},
    {"COS", '!', "!", true, false},
    {"CSRLIN", '%', "", false, false},
    {"DEL", 0, "$", false, false},
    {"DELAY", 0, "!", false, false},
    {"DOSVERSION", '$', "", false, false},
    {"ENVIRON", '$', "$", false, false},
    {"EOF", '%', "%", false, false},
    {"ERROR", 0, "%", false, false},
    {"EXISTS", '%', "$", false, false},
    {"EXP", '!', "!", true, false},
    {"FINDFIRST", '%', "$%S", false, false},
    {"FINDNEXT", '%', "S", false, false},
    {"FIX", '&', "!", true, false},
    {"FREEFILE", '%', "", false, false},
    {"GET", 0, "%% ", false, false},
    {"HANGUP", 0, "", false, false},
    {"HEX", '$', "&", true, false},
    {"INKEY", '$', "%", false, true},
    {"INSTR", '%', "$$", true, false},
    {"INSTR", '%', "%$$", true, false},
    {"INT", '&', "!", true, false},
    {"KILL", 0, "$", false, false},
    {"LCASE", '$', "$", true, false},
    {"LEFT", '$', "$%", true, false},
    {"LEFTPAD", '$', "$%", false, false},
    {"LEN", '%', "$", true, false},
    {"LOC", '&', "%", false, false},
    {"LOCATE", 0, "%%", false, false},
    {"LOF", '&', "%", false, false},
    {"LOG", '!', "!", true, false},
    {"LTRIM", '$', "$", true, false},
    {"MID", '$', "$%%", true, false},
    {"MKDIR", 0, "$", false, false},
    {"NAME", 0, "$$", false, false},
    {"OCT", '$', "&", true, false},
    {"OPEN", 0, "$%%%%%%%", false, false},
    {"PAD", '$', "$%", false, false},
    {"POS", '%', "", false, false},
    {"PUT", 0, "%% ", false, false},
    {"RESET", 0, "", false, false},
    {"RIGHT", '$', "$%", true, false},
    {"RMDIR", 0, "$", false, false},
    {"RND", '!', "", false, false},
    {"RND", '!', "!", false, false},
    {"RTRIM", '$', "$", true, false},
    {"SEEK", '&', "%", false, false},
    {"SEEK", 0, "%&", false, false},
    {"SGN", '&', "&", true, false},
    {"SGN", '!', "!", true, false},
    {"SHELL", 0, "$", false, true},
    {"SIN", '!', "!", true, false},
    {"SOUND", 0, "%!", false, false},
    {"SPACE", '$', "%", true, false},
    {"SPC", '$', "%", true, false},
    {"SQR", '!', "!", true, false},
    {"STOP", 0, "", false, false},
    {"STR", '$', "&", true, false},
    {"STRING", '$', "%%", true, false},
    {"STRING", '$', "%$", true, false},
    {"TAB", '$', "%", false, false},
    {"TABSTOP", '$', "", false, false},
    {"TAN", '!', "!", true, false},
    {"TIMER", '!', "", false, false},
    {"TRIM", '$', "$", false, false},
    {"UCASE", '$', "$", true, false},
    {"VAL", '&', "$", true, false},
    {"VERSION", '$', "", false, false},
    {"ACTIVATE", 0, "", false, false},
    {"ADDCOMBOBOXITEM", 0, "%%$", false, false},
    {"ADDENTRY", 0, "P", false, false},
    {"ADDLISTBOXITEM", 0, "%%$", false, false},
    {"ADDLFTOCR", '%', "%", false, true},
    {"AUTOANSWER", 0, "%", false, false},
    {"BREAK", 0, "", false, false},
    {"CAPTURE", 0, "%", false, false},
    {"CAPTURE", 0, "$", false, false},
    {"CHDIR", 0, "$", false, false},
    {"CHDRIVE", 0, "$", false, false},
    {"CONFIGCAPTUREFILE", '$', "", false, false},
    {"CONFIGDOWNLOADPATH", '$', "", false, false},
    {"CONFIGLOGFILE", '$', "", false, false},
    {"CONFIGSCRIPTPATH", '$', "", false, false},
    {"CONFIGSCROLLBACKFILE", '$', "", false, false},
    {"CONFIGTRAPFILE", '$', "", false, false},
    {"CONFIGUPLOADPATH", '$', "", false, false},
    {"CURDIR", '$', "", false, false},
    {"CURDRIVE", '$', "", false, false},
    {"DATE", '$', "", false, false},
    {"DEVICE", 0, "$", false, false},
    {"DIALNEXT", '%', "", false, false},
    {"DOORWAY", '%', "%", false, true},
    {"DOWNLOAD", '%', "$%", false, false},
    {"DUPLEX", '%', "%", false, true},
    {"EDITFILE", 0, "$", false, false},
    {"EMULATION", 0, "%", false, false},
    {"FLUSHINPUT", 0, "", false, false},
    {"FLUSHOUTPUT", 0, "", false, false},
    {"HOSTECHO", '%', "%", false, true},
    {"LOADPHN", '%', "$", false, false},
    {"LOGFILE", 0, "%", false, false},
    {"LOGFILE", 0, "$", false, false},
    {"MAXIMIZE", 0, "", false, false},
    {"MINIMIZE", 0, "", false, false},
    {"MOUSECLICK", 0, "%%", false, false},
    {"MOVE", 0, "%%", false, false},
    {"MSGBOX", 0, "$", false, false},
    {"LASTCONNECTPASSWORD", '$', "", false, false},
    {"PAUSE", 0, "!", false, false},
    {"PLAY", 0, "$", false, false},
    {"PRINTER", 0, "%", false, false},
    {"RECEIVEFILE", '%', "$%", false, false},
    {"RESETEMULATION", 0, "", false, false},
    {"RESETMODEM", 0, "", false, false},
    {"SCREEN", '%', "%%", false, false},
    {"SCREEN", '%', "%%%", false, false},
    {"SCROLLBACK", 0, "%", false, false},
    {"SCROLLBACKRECORD", '%', "%", false, true},
    {"SENDFILE", '%', "$%", false, false},
    {"SETCOMM", 0, "$", false, false},
    {"SETDTR", 0, "%", false, false},
    {"SIZE", 0, "%%", false, false},
    {"SPLITSCREEN", 0, "%", false, false},
    {"STAMP", 0, "$", false, false},
    {"STRIPHIBIT", '%', "%", false, true},
    {"SYSTEM", 0, "", false, false},
    {"TIME", '$', "", false, false},
    {"TIMEOUT", '%', "%", false, true},
    {"TRAPSCREEN", 0, "$", false, false},
    {"UPLOAD", '%', "$%", false, false},
    {"LASTCONNECTUSERID", '$', "", false, false},
    {"VIEWFILE", 0, "$", false, false},
    {"VIEWGIF", 0, "$", false, false},
    {"WAITFOR", 0, "$%", false, true},
    {"WINVERSION", '$', "", false, false},
    {"XONXOFF", 0, "%", false, false},
    {"_DIALENTRY", 0, "%", false, false},
    {"_DIALGROUP", 0, "$", false, false},
    {"_DIALMANUAL", 0, "$", false, false},
    {"_DIALSEARCH", 0, "$", false, false},
    {"_WHENCLEAR", 0, "$", false, false},
    {"_WHENDISABLE", 0, "$", false, false},
    {"_WHENENABLE", 0, "$", false, false},
};

// Numbers of the built-ins that statements call (positions in kBuiltins).
enum Builtin : int16_t {
    BI_CLOSE = 8,
    BI_GET = 26,
    BI_LEN = 37,
    BI_NAME = 45,
    BI_OPEN = 47,
    BI_PUT = 50,
    BI_RESET = 51,
    BI_SEEK_SET = 58,
    BI_TABSTOP = 72,
    BI_FLUSHINPUT = 107,
    BI_FLUSHOUTPUT = 108,
    BI_DIALENTRY = 147,
    BI_DIALGROUP = 148,
    BI_DIALMANUAL = 149,
    BI_DIALSEARCH = 150,
    BI_WHENCLEAR = 151,
    BI_WHENDISABLE = 152,
    BI_WHENENABLE = 153
};

} // namespace scriptimage

// Records exchanged through the compiler library's exported functions, laid out with
// this platform's pointers.
extern "C" {

struct TCompilerProgress {
    const char* status;      // "Compiling pass 1"
    const char* mainSource;  // the caller's own string
    const char* currentFile; // the library's copy, valid until the next process call
    int32_t linesProcessed;
    int32_t currentLine;
};

struct TCompilerError {
    int16_t number; // 1-101; 0 = no error
    char message[80];
    char file[80];
    int16_t line;
    int16_t column;
    const char* lineText; // the whole source line; valid until done
};

} // extern "C"

static_assert(offsetof(TCompilerProgress, linesProcessed) == 3 * sizeof(void*));
static_assert(sizeof(TCompilerProgress) == 3 * sizeof(void*) + 8);
static_assert(offsetof(TCompilerError, message) == 2);
static_assert(offsetof(TCompilerError, file) == 82);
static_assert(offsetof(TCompilerError, line) == 162);
static_assert(offsetof(TCompilerError, column) == 164);
// The line-text pointer follows the 166 bytes of fixed fields at this platform's alignment.
static_assert(offsetof(TCompilerError, lineText) ==
              (166 + alignof(const char*) - 1) / alignof(const char*) * alignof(const char*));
static_assert(sizeof(TCompilerError) == offsetof(TCompilerError, lineText) + sizeof(void*));

#if defined(__GNUC__)
#define ZWSCRIPT_EXPORT __attribute__((visibility("default")))
#else
#define ZWSCRIPT_EXPORT
#endif

extern "C" {
// Starts a compilation; null only when the compiler object cannot be allocated.
ZWSCRIPT_EXPORT void* SCRIPTCOMPILERINIT(TCompilerProgress* progress, const char* sourcePath,
                                         const char* imagePath, const char* debugPath);
// Closes and frees the compiler; call on every path once the handle exists.
ZWSCRIPT_EXPORT void SCRIPTCOMPILERDONE(void* handle);
// Compiles one line; 1 while work remains, 0 when finished or after an error.
ZWSCRIPT_EXPORT int SCRIPTCOMPILERPROCESS(void* handle, TCompilerProgress* progress);
// The error number (0 = none); copies the record only when it is not 0.
ZWSCRIPT_EXPORT int SCRIPTCOMPILERGETERROR(void* handle, TCompilerError* error);
}
