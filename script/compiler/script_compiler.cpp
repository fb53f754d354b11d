/*
 * Drives one compilation of a script, from opening the main source to writing the image and an
 * optional debug file. InitCompiler comes first, then CompileNextLine is called until it returns
 * 0, and GetError tells success from failure. Source files form a stack in sources_, with the file
 * being read at the back. Each line is split into statements, scanned by NextToken and dispatched
 * by CompileStatement, which fills the open constructs under controlTop. Faults travel as
 * TScriptError exceptions and end up in error_, which stops further compiling. When the main file
 * ends, GenerateCode turns the collected blocks into the image.
 */
#include "script/compiler/script_compiler.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/sys/host_files.h"
#include "script/compiler/code_generator.h"

namespace zvscript {

using namespace scriptimage;

namespace {

// The index is the error number, so an entry inserted in the middle would renumber every Raise
// call behind it. Entries 95 and 96 hold a %s that FillError replaces with the name given to
// Raise. Number 101 is also used for nesting that is too deep, too much static storage and
// exhausted memory.
const char* const kMessages[102] = {
    "",
    "Error opening input file",
    "Error creating output file",
    "Syntax error",
    "End of statement expected",
    "Number too large",
    "Error in floating point number",
    "String not terminated",
    "= expected",
    "( expected",
    ") expected",
    ", expected",
    "Type mismatch",
    "THEN expected",
    "ELSE not allowed here",
    "ELSEIF not allowed here",
    "UNTIL or WHILE expected",
    "LOOP not allowed here",
    "EXIT DO not within DO ... LOOP",
    "EXIT FOR not within FOR ... NEXT",
    "DO, FOR, SUB, or FUNCTION expected",
    "Duplicate label declaration",
    "LOOP expected",
    "END IF expected",
    "WEND expected",
    "Variable expected",
    "WEND not allowed here",
    "Function expected",
    "Subroutine name expected",
    "FUNCTION or SUB expected",
    "Identifier expected",
    "Type character illegal for SUB",
    "AS expected",
    "Type name expected",
    ("Type speci"
     "fication illegal"), // error 34, the message as it stands
    "Parameter list type mismatch",
    "Parameter list has fewer items than declaration",
    "Parameter list has more items than declaration",
    "Nested FUNTIONs or SUBs not allowed",
    "EXIT FUNCTION/SUB not allowed in main code",
    "AS not allowed here",
    "Duplicate definition",
    "Duplicate identifier",
    "Constant expression required",
    "Array variable expected",
    "Integer expression required",
    "Invalid array bounds",
    "FOR expected",
    "File mode expected",
    "Access mode expected",
    "Share mode expected",
    "LEN expected",
    "TO expected",
    "NEXT expected",
    "NEXT not allowed here",
    "NEXT without FOR",
    "CASE expected",
    "END SELECT expected",
    "CASE not allowed after CASE ELSE",
    "ELSE or IS expected",
    "Statements not allowed here",
    "=, <>, <, <=, >, or >= expected",
    "END SUB or END FUNCTION expected",
    "EXIT FUNCTION expected",
    "EXIT SUB expected",
    "END FUNCTION expected",
    "END SUB expected",
    "Undeclared identifier",
    "END TYPE expected",
    "Duplicate type definition",
    "Type character not allowed",
    "User defined type variable expected",
    "Field name expected",
    "Dynamic strings not allowed in user defined types",
    "Parameter required",
    "Default arguments not allowed in function definition (use DECLARE)",
    "WHEN condition expected",
    "DO expected",
    "END WHEN expected",
    "END DIALOG expected",
    "Control type expected",
    "Dialog variable expected",
    "Field variable required with this control type",
    "Field variable not allowed with this control type",
    "Dialog type expected",
    "Control ID number expected",
    "Dialog event must be a function returning integer",
    "Dialog init must be a subroutine",
    "String required after ALIAS",
    "String required after LIB",
    "LIB only allowed with DECLARE",
    "Function result must be numeric or string",
    "Fixed length string parameter not allowed",
    "Function already defined",
    "CATCH not allowed here",
    "Label \"%s\" not declared in block",
    "Function \"%s\" not defined in script",
    "INPUT or OUTPUT expected",
    "Positive control ID required for this control type",
    "ENTRY, GROUP, MANUAL, or SEARCH expected",
    "No local variables can be used in a WHEN block",
    "Expression too complex",
};

const char* const kStatus = "Compiling pass 1";
constexpr size_t kLineBuffer = 256; // 255 characters and a terminator
// Counts every open file including the main one, so at most 15 includes can be nested below it.
constexpr size_t kMaxIncludeDepth = 16;

// Copies at most 79 characters and a terminator; a longer path keeps its end.
void CopyBounded(char (&field)[80], const std::string& text, bool keepEnd) {
    std::string s = text;
    // The field has 80 bytes, so 79 characters and the terminator fill it exactly. Paths keep
    // their end because the file name stands there.
    if (s.size() > 79)
        s = keepEnd ? s.substr(s.size() - 79) : s.substr(0, 79);
    std::memcpy(field, s.c_str(), s.size() + 1);
}

// A source file as DOS editors leave it: a Ctrl-Z ends the text, whatever follows it.
bool ReadSourceFile(const std::string& path, std::string& content) {
    if (!hostfs::ReadWholeFile(path, content))
        return false;
    // The cut is made once on the whole content, so ReadLine needs no knowledge of the end mark.
    if (const size_t eof = content.find('\x1A'); eof != std::string::npos)
        content.resize(eof);
    return true;
}

} // namespace

// Any number outside 1 to 101 gives an empty text, so callers need no range check of their own.
const char* ErrorMessageText(int number) {
    return number >= 1 && number <= 101 ? kMessages[number] : "";
}

TScriptCompiler::TScriptCompiler() {
    PoolAcquire();
}

// A compilation that stopped on an error leaves constructs open, and these are linked by raw
// pointers, so they are deleted one by one from the innermost outwards. The enclosing pointer is
// read before the delete because it lies in the deleted object. PoolRelease pairs with the
// PoolAcquire of the constructor and runs after the trees and tables cleared here.
TScriptCompiler::~TScriptCompiler() {
    while (controlTop) {
        TCompoundControl* c = controlTop;
        controlTop = c->enclosing;
        delete c;
    }
    blocks_.clear();
    keptNodes_.clear();
    locals_.reset();
    routines_.Clear();
    types.Clear();
    typePool_.clear();
    PoolRelease();
}

// An unreadable source or unusable output path is not thrown to the caller. It is recorded as
// error 1 or 2, and the set-up still runs to its end, so the object has its main block and control
// stack. The first CompileNextLine then returns 0 at once.
void TScriptCompiler::InitCompiler(TCompilerProgress* progress, const char* sourcePath,
                                   const char* imagePath, const char* debugPath) {
    progress_ = progress;
    mainPath_ = sourcePath ? sourcePath : "";
    if (progress) {
        progress->mainSource = sourcePath;
        progress->linesProcessed = 0;
        progress->status = kStatus;
        progress->currentFile = nullptr;
        progress->currentLine = 0;
    }
    const size_t slash = mainPath_.find_last_of("/\\");
    // The separator stays in the folder: "scripts/main.txt" gives "scripts/", and a bare
    // "main.txt" gives an empty string. Includes are looked up from here, even those named in an
    // included file.
    folder_ = slash == std::string::npos ? std::string() : mainPath_.substr(0, slash + 1);
    auto rec = std::make_unique<TSourceFileRec>();
    rec->path = mainPath_;
    rec->fileIndex = nextFileIndex_++;
    sources_.push_back(std::move(rec));
    imagePath_ = imagePath ? imagePath : "";
    wantDebug_ = debugPath != nullptr;
    debugPath_ = debugPath ? debugPath : "";
    try {
        if (!ReadSourceFile(mainPath_, sources_.back()->content))
            throw TScriptError{1};
        // Tests the output path without creating anything: it must not be empty or name a
        // directory, and its folder must exist. This reports a bad path before any line is
        // compiled, although the file is written only in GenerateCode.
        const auto canCreate = [](const std::string& path) {
            if (path.empty() || hostfs::DirectoryExists(path))
                return false;
            const std::string dir = hostfs::DirectoryPart(path);
            return dir.empty() || hostfs::DirectoryExists(dir);
        };
        if (!canCreate(imagePath_) || (wantDebug_ && !canCreate(debugPath_)))
            throw TScriptError{2};
    } catch (const TScriptError& e) {
        FillError(e.number, true);
    }
    auto* mainBlock = new TStatementBlock(BK_MAIN, nullptr, 0, 0, true, NewLabelNumber());
    AddBlock(mainBlock);
    // main_ has to be set before DefinePredefinedSymbols, because DefineConstant stores its nodes
    // in main_->constants.
    main_ = current_ = mainBlock;
    mainBlock->staticVariables = &staticVars_;
    DefinePredefinedSymbols();
    outermost_ = new TCompoundControlBlock(*this, mainBlock);
    // The outermost control is the bottom of the stack and stays there for the whole compilation,
    // so controlTop can be used without a null test while lines are compiled.
    PushControl(outermost_);
    doCount = forCount = whenDepth = 0;
}

// A constant needs both steps: the declared name with type LONG, which NextToken checks type
// characters against, and the value node in the main block.
void TScriptCompiler::DefineConstant(const std::string& name, int32_t value) {
    DeclareName(name, &Basic().longT, false, false);
    main_->constants.Add(name, new TConstIntExpressionNode(value));
}

// The order matters: SEARCHREC and PHONEENTRY must be in the type table before the built-in
// functions are entered, since their signatures look these two up by name.
void TScriptCompiler::DefinePredefinedSymbols() {
    const TBasicTypes& b = Basic();
    types.Add("BYTE", const_cast<TTypeNumeric*>(&b.byteT), 0);
    types.Add("INTEGER", const_cast<TTypeNumeric*>(&b.integerT), 0);
    types.Add("LONG", const_cast<TTypeNumeric*>(&b.longT), 0);
    types.Add("REAL", const_cast<TTypeNumeric*>(&b.realT), 0);
    types.Add("STRING", const_cast<TTypeString*>(&b.stringT), 0);
    DefineConstant("TRUE", -1);
    DefineConstant("FALSE", 0);
    DefineConstant("ON", -1);
    DefineConstant("OFF", 0);

    // Each call makes a new fixed-length string type. typePool_ owns it, and the struct fields
    // only point to it, so the pool must live as long as the types that use it.
    const auto fixed = [this](int n) {
        typePool_.push_back(std::make_unique<TTypeStringFixed>(n));
        return typePool_.back().get();
    };
    auto* search = new TTypeStruct;
    // The leading blank keeps scripts from naming this field, because the scanner skips blanks
    // before a name. The fields follow the order of the DOS find-first record.
    search->AddField(" RESERVED", fixed(21));
    search->AddField("ATTRIBUTE", &b.byteT);
    search->AddField("TIME", &b.integerT);
    search->AddField("DATE", &b.integerT);
    search->AddField("SIZE", &b.longT);
    search->AddField("NAME", fixed(13));
    types.Add("SEARCHREC", search);
    auto* phone = new TTypeStruct;
    phone->AddField("SYSTEMNAME", fixed(27));
    // Five strings with the subscripts 1 to 5, not 0 to 4.
    phone->AddField("NUMBER", MakeArrayType(fixed(19), 1, 5));
    phone->AddField("USERID", fixed(30));
    phone->AddField("PASSWORD", fixed(25));
    phone->AddField("MEMOFILE", fixed(79));
    phone->AddField("SCRIPTFILE", fixed(79));
    phone->AddField("MACROFILE", fixed(79));
    phone->AddField("RIPICONDIR", fixed(79));
    phone->AddField("EMULATION", &b.integerT);
    phone->AddField("PROTOCOL", &b.integerT);
    phone->AddField("FAXONLY", &b.integerT);
    phone->AddField("RETRIES", &b.integerT);
    phone->AddField("DEVICE", fixed(20));
    phone->AddField("CONNECTS", &b.longT);
    phone->AddField("UPLOADS", &b.longT);
    phone->AddField("DOWNLOADS", &b.longT);
    phone->AddField("LASTDATE", &b.longT);
    phone->AddField("LASTTIME", &b.longT);
    phone->AddField("ICONFILE", fixed(79));
    phone->AddField("ICONID", &b.integerT);
    types.Add("PHONEENTRY", phone);

    static const char* const kinds[] = {"CHECKBOX",   "COMBOBOX",    "CTEXT",   "DEFPUSHBUTTON",
                                        "EDITTEXT",   "GROUPBOX",    "LISTBOX", "LTEXT",
                                        "PUSHBUTTON", "RADIOBUTTON", "RTEXT"};
    // The number of a control kind is its place in the table plus one, so CHECKBOX is 1 and RTEXT
    // is 11. Reordering the table changes these numbers.
    for (int i = 0; i < 11; ++i)
        controlKinds.Add(kinds[i], new TDialogControlType{i + 1});

    DefineConstant("COMM", 9);
    static const char* const emulations[] = {
        "ADDSVP60", "ADM3A",  "ANSI",          "AVATAR",  "DEBUGASCII", "DEBUGHEX", "DG100",
        "DG200",    "DG210",  "HAZELTINE1500", "HEATH19", "IBM3101",    "RIPSCRIP", "TTY",
        "TVI910",   "TVI912", "TVI920",        "TVI922",  "TVI925",     "TVI950",   "TVI955",
        "VIDTEX",   "VT52",   "VT100",         "VT102",   "VT220",      "VT320",    "WYSE30",
        "WYSE50",   "WYSE60", "WYSE75",        "WYSE85",  "WYSE100",    "WYSE185"};
    // The value is the position in the table: ADDSVP60 is 0, ANSI is 2 and WYSE185 is 33. The loop
    // limit must follow the length of the table.
    for (int i = 0; i < 34; ++i)
        DefineConstant(emulations[i], i);
    static const char* const protocols[] = {"ASCII",     "XMODEM", "XMODEMCRC", "XMODEM1K",
                                            "XMODEM1KG", "YMODEM", "YMODEMG",   "ZMODEM",
                                            "KERMIT",    "BPLUS"};
    // Numbered from 0 by position, so ZMODEM is 7 and BPLUS is 9.
    for (int i = 0; i < 10; ++i)
        DefineConstant(protocols[i], i);
    DefineConstant("IDOK", 1);
    DefineConstant("IDCANCEL", 2);
    static const char* const errors[] = {"ERR_MATH",
                                         "ERR_ARRAYSUBSCRIPT",
                                         "ERR_LIBRARYNOTFOUND",
                                         "ERR_FUNCTIONNOTFOUND",
                                         "ERR_INVALIDFILENUMBER",
                                         "ERR_FILEOPEN",
                                         "ERR_PATH",
                                         "ERR_FILERENAME",
                                         "ERR_TIMEOUT"};
    // These start at 5, so ERR_MATH is 5 and ERR_TIMEOUT is 13.
    for (int i = 0; i < 9; ++i)
        DefineConstant(errors[i], 5 + i);

    // The index in kBuiltins becomes the function's number, by which Builtin finds it again.
    for (int i = 0; i < kBuiltinCount; ++i) {
        const TBuiltinInfo& info = kBuiltins[i];
        auto* f = new TPredefinedFunction(static_cast<int16_t>(i), TypeOfCharacter(info.result),
                                          info.pure);
        // Each character of the signature adds one parameter. P and S stand for the two predefined
        // records, a blank adds a parameter with no type, and the rest are type characters.
        for (const char* s = info.signature; *s; ++s) {
            const TType* t = *s == 'P'   ? types.Find("PHONEENTRY")
                             : *s == 'S' ? types.Find("SEARCHREC")
                             : *s == ' ' ? nullptr
                                         : TypeOfCharacter(*s);
            f->AddParameter(t);
        }
        // An optional last parameter gets a default node: a string constant if its type is $,
        // otherwise the integer kOmittedArgument, which marks the argument as left out.
        if (info.lastOptional && !f->params.empty()) {
            const char last = info.signature[std::strlen(info.signature) - 1];
            if (last == '$')
                f->params.back().defaultValue =
                    std::make_unique<TConstStringExpressionNode>(InternString(""));
            else
                f->params.back().defaultValue =
                    std::make_unique<TConstIntExpressionNode>(kOmittedArgument);
        }
        // A name that occurs more than once in kBuiltins forms a chain of overloads. New ones go
        // to the end, so the chain keeps the order of the table, and only the first one declares
        // the name.
        if (TFunction* chain = routines_.Find(info.name)) {
            while (chain->nextOverload)
                chain = chain->nextOverload.get();
            chain->nextOverload.reset(f);
        } else {
            DeclareName(info.name, f->resultType, false, false);
            routines_.Add(info.name, f);
        }
    }
}

// The name leads only to the head of the chain, so the number has to be compared along it. The
// cast skips functions that are not predefined. The result is null if no entry has the number.
TFunction* TScriptCompiler::Builtin(int number) const {
    for (TFunction* f = routines_.Find(kBuiltins[number].name); f; f = f->nextOverload.get())
        if (auto* p = dynamic_cast<TPredefinedFunction*>(f); p && p->number == number)
            return f;
    return nullptr;
}

const TType* TScriptCompiler::MakeArrayType(const TType* element, int32_t lower, int32_t upper) {
    // The element count is worked out in 64 bits, so wide bounds cannot overflow before the test:
    // -32768 to 32767 gives 65536 elements, which are then multiplied by the element size. Both
    // bounds must fit in 16 bits.
    if (lower < -32768 || upper > 32767 ||
        (static_cast<int64_t>(upper) - lower + 1) * element->size > kMaxStorage)
        Raise(46);
    typePool_.push_back(std::make_unique<TTypeArray>(element, lower, upper));
    return typePool_.back().get();
}

// Builds error_ from the scanner's state at the moment of the throw, so it has to run before
// another line is read. There are three places to blame: the main path during set-up, the file on
// top of the stack while compiling, and the saved end of the main file once the stack is empty, as
// it is during GenerateCode.
void TScriptCompiler::FillError(int number, bool initError) {
    error_ = TCompilerError{};
    error_.number = static_cast<int16_t>(number);
    std::string msg = ErrorMessageText(number);
    if (const size_t at = msg.find("%s"); at != std::string::npos)
        msg.replace(at, 2, errorArgument_);
    CopyBounded(error_.message, msg, false);
    if (initError) {
        CopyBounded(error_.file, mainPath_, true);
        errorLine_.clear();
    } else if (!sources_.empty()) {
        CopyBounded(error_.file, sources_.back()->path, true);
        error_.line = static_cast<int16_t>(std::min<int32_t>(sources_.back()->lineCounter, 32767));
        error_.column = static_cast<int16_t>(tokenStart);
        errorLine_ = raw_;
    } else {
        CopyBounded(error_.file, mainEndPath_, true);
        error_.line = static_cast<int16_t>(std::min<int32_t>(mainEndLine_, 32767));
        errorLine_.clear();
    }
    // The text is backed by the member errorLine_ and not by raw_, which changes with each line
    // read.
    error_.lineText = errorLine_.c_str();
}

// Without an error the caller's record is left untouched. A null pointer is allowed when only the
// number is wanted.
int TScriptCompiler::GetError(TCompilerError* out) const {
    if (error_.number != 0 && out)
        *out = error_;
    return error_.number;
}

void TScriptCompiler::Raise(int number, const std::string& argument) {
    // A malformed number or string names the actual fault better than the parser's word.
    static const int syntax[] = {3, 4, 8, 9, 10, 11, 13, 16, 25, 27, 28, 30, 32, 52};
    // Example: an unterminated string leaves an invalid token with value 7, so a parser that
    // raises 10 for a missing parenthesis reports 7. Errors outside the list, such as 12, keep
    // their number.
    if (token.kind == TK_INVALID && token.value >= 5 && token.value <= 7 &&
        std::find(std::begin(syntax), std::end(syntax), number) != std::end(syntax))
        number = token.value;
    // The exception carries only the number, so the name for %s has to be stored before the throw,
    // where FillError picks it up.
    errorArgument_ = argument;
    throw TScriptError{number};
}

// tokenStart is set after the blanks are skipped and is used as the error column and for the loop
// test in CompileNextLine. A colon replaced by NUL in SplitStatements stops the scan, so a token
// cannot run into the next statement.
void TScriptCompiler::NextToken() {
    const char* s = line_.c_str();
    while (s[pos_] == ' ' || s[pos_] == '\t' || s[pos_] == '\n' || s[pos_] == '\r')
        ++pos_;
    tokenStart = pos_;
    ScanToken(token, s, pos_);
    // A name written with a type character must agree with its declaration: n$ raises 12 if n was
    // declared LONG. Locals are searched first, so they hide globals of the same name. The found
    // flag separates a name declared without a type from an undeclared one, which passes here.
    if (token.kind == TK_IDENT && token.typeChar) {
        const TType* declared = nullptr;
        bool found = false;
        if (locals_ && locals_->Contains(token.text)) {
            found = true;
            declared = locals_->Find(token.text);
        } else if (globals_.Contains(token.text)) {
            found = true;
            declared = globals_.Find(token.text);
        }
        if (found) {
            // An array is checked by its element type: DIM a%(10) is used as a%(1).
            if (declared && declared->kind == TYK_ARRAY)
                declared = static_cast<const TTypeArray*>(declared)->element;
            if (declared != TypeOfCharacter(token.typeChar))
                Raise(12);
        }
    }
}

// ELSE also ends a statement, so that the branch before it in a one-line IF can stop there without
// consuming it.
bool TScriptCompiler::AtStatementEnd() const {
    return token.kind == TK_END || token.IsKeyword(KW_ELSE);
}

void TScriptCompiler::Expect(int32_t punct, int error) {
    if (!token.IsPunct(punct))
        Raise(error);
    NextToken();
}

void TScriptCompiler::StampStatement(TStatementNode* s) const {
    // Without an open file there is no position to record, and sources_.back() would be undefined
    // on an empty stack.
    if (sources_.empty())
        return;
    s->sourceIndex = sources_.back()->fileIndex;
    s->sourceLine = static_cast<int16_t>(std::min<int32_t>(sources_.back()->lineCounter, 32767));
}

void TScriptCompiler::AppendStatement(TStatementNode* statement) {
    StampStatement(statement);
    controlTop->AddStatement(statement);
    // The depth can only be measured on the finished statement. One that needs more than
    // kValueStackCells is refused at compile time with error 101.
    if (statement->Depth() > kValueStackCells)
        Raise(101);
}

// The control is linked in before the limit is tested, so if Raise throws, the destructor still
// finds it on the stack and deletes it.
void TScriptCompiler::PushControl(TCompoundControl* control) {
    control->enclosing = controlTop;
    controlTop = control;
    nesting += control->levels;
    if (nesting > kMaxNesting)
        Raise(101);
}

// Makes an open control count for one more level without pushing another. The extra levels are
// kept in the control, so PopControl gives back exactly what was added.
void TScriptCompiler::NestDeeper(TCompoundControl& control) {
    ++control.levels;
    if (++nesting > kMaxNesting)
        Raise(101);
}

// Deletes the innermost control, so a member function of that control that calls this must not
// touch its own fields afterwards. The stack must not be empty.
void TScriptCompiler::PopControl() {
    TCompoundControl* c = controlTop;
    controlTop = c->enclosing;
    nesting -= c->levels;
    delete c;
}

// Returns one line without its LF or CR LF. A last line without a newline is still delivered,
// while a newline at the very end adds no empty line: "a\nb\n" gives two lines.
bool TScriptCompiler::ReadLine(TSourceFileRec& rec, std::string& line) {
    if (rec.readPos >= rec.content.size())
        return false;
    const size_t nl = rec.content.find('\n', rec.readPos);
    const size_t end = nl == std::string::npos ? rec.content.size() : nl;
    line.assign(rec.content, rec.readPos, end - rec.readPos);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    rec.readPos = nl == std::string::npos ? rec.content.size() : nl + 1;
    return true;
}

// Recognises a remark, started by ' or REM, whose first token is $. It needs the raw line, since
// SplitStatements would cut it at the apostrophe. False means an ordinary line, which the caller
// scans again from the start. After the $ nothing but a complete include is accepted, and anything
// else raises 3.
bool TScriptCompiler::HandleInclude(const std::string& raw) {
    line_ = raw;
    pos_ = 0;
    tokenStart = 0;
    NextToken();
    if (!token.IsPunct('\'') && !token.IsKeyword(KW_REM))
        return false;
    NextToken();
    if (!token.IsPunct('$'))
        return false;
    NextToken();
    if (!token.IsKeyword(KW_INCLUDE))
        Raise(3);
    NextToken();
    if (!token.IsPunct('\''))
        Raise(3);
    // Offsets in line_ and raw agree because line_ is an unchanged copy here. In '$INCLUDE
    // 'a\b.inc' the opening quote is at 10 and the closing one at 18, so 7 characters are taken
    // from 11 on, and the name becomes a/b.inc.
    const size_t open = tokenStart;
    const size_t close = raw.find('\'', open + 1);
    if (close == std::string::npos)
        Raise(3);
    std::string name = raw.substr(open + 1, close - open - 1);
    std::replace(name.begin(), name.end(), '\\', '/');
    const std::string path = folder_ + name;
    // A file that is already being read, or a nesting too deep, cannot be included.
    if (sources_.size() >= kMaxIncludeDepth)
        Raise(1);
    // Only files still open are compared, so a file that has been read to its end may be included
    // again.
    for (const auto& s : sources_)
        if (s->path == path)
            Raise(1);
    auto rec = std::make_unique<TSourceFileRec>();
    if (!hostfs::FileExists(path) || !ReadSourceFile(path, rec->content))
        Raise(1);
    // Counted only after all checks, so a failed include is reported on its own line, and before
    // the push, while back() is still the including file. CompileNextLine skips its own count for
    // such a line.
    sources_.back()->lineCounter++;
    rec->path = path;
    rec->fileIndex = nextFileIndex_++;
    sources_.push_back(std::move(rec));
    return true;
}

// Replaces each colon between statements with NUL and cuts the line at an apostrophe. For a = 1: b
// = 2 ' note the NUL goes to offset 5 and stmtEnd_ becomes 13. Colons and apostrophes inside
// quotes are left alone.
void TScriptCompiler::SplitStatements() {
    size_t i = 0;
    for (; i < line_.size(); ++i) {
        const char c = line_[i];
        if (c == '\n' || c == '\'')
            break;
        if (c == '"') {
            const size_t close = line_.find('"', i + 1);
            // An unterminated string takes the rest of the line, so the text reaches the scanner
            // whole.
            if (close == std::string::npos) {
                i = line_.size();
                break;
            }
            i = close;
        } else if (c == ':') {
            line_[i] = 0;
        }
    }
    stmtEnd_ = i;
    line_.resize(i);
}

// Runs while the main file is still on the stack, so FillError can name it and its last line. An
// unfinished SUB or FUNCTION is tested first, then the innermost open construct, then labels, and
// last the routines that were declared but have no body.
void TScriptCompiler::EndOfMainChecks() {
    if (current_ != main_)
        Raise(62);
    if (controlTop->closingError)
        Raise(controlTop->closingError);
    CheckLabels(main_);
    for (TAbsSymbolTable::Iterator it(routines_); it.Valid(); it.Next())
        for (auto* f = static_cast<TFunction*>(it.PayloadRaw()); f; f = f->nextOverload.get())
            if (!f->defined)
                Raise(96, f->Name());
}

// A label enters the table when it is first used, perhaps by a GOTO before its declaration, so
// whether it was placed can only be judged at the end of the block.
void TScriptCompiler::CheckLabels(TStatementBlock* block) {
    block->labels.ForEach([&](const std::string& name, TGotoLabel* l) {
        if (!l->placed)
            Raise(95, name);
    });
}

// Compiles one line per call and returns 1, which lets the caller show progress in between.
// Include lines and file ends are passed over inside the loop. 0 means finished or failed, and
// later calls keep returning 0.
int TScriptCompiler::CompileNextLine(TCompilerProgress* progress) {
    if (sources_.empty() || error_.number != 0 || done_)
        return 0;
    try {
        for (;;) {
            // Fetched anew in each round, because an include or a file end changes which file is
            // on top.
            TSourceFileRec& rec = *sources_.back();
            std::string raw;
            if (!ReadLine(rec, raw)) {
                raw_.clear();
                line_.clear();
                pos_ = tokenStart = 0;
                token = TToken{};
                // Only the end of the main file closes the script. When an included file ends,
                // reading goes on in the file below, with any open construct still open.
                if (sources_.size() == 1) {
                    EndOfMainChecks();
                    mainEndPath_ = rec.path;
                    mainEndLine_ = rec.lineCounter;
                }
                // The record is kept because GenerateCode needs its path and line count for the
                // debug file.
                finished_.push_back(std::move(sources_.back()));
                sources_.pop_back();
                if (sources_.empty()) {
                    GenerateCode();
                    done_ = true;
                    return 0;
                }
                continue;
            }
            raw_ = raw;
            if (raw.size() >= kLineBuffer) {
                // A line that does not fit the buffer is refused, not split in two.
                tokenStart = kLineBuffer - 1;
                Raise(3);
            }
            // A NUL in the source would look like the mark that SplitStatements puts in place of a
            // colon.
            if (const size_t nul = raw.find('\0'); nul != std::string::npos) {
                tokenStart = nul;
                Raise(3);
            }
            if (HandleInclude(raw))
                continue;
            line_ = raw;
            SplitStatements();
            pos_ = 0;
            NextToken();
            // The token at stmtEnd_ is the end of the line, while an end token before it is only a
            // separator. An empty or blank line has tokenStart equal to stmtEnd_ and skips the
            // loop.
            while (tokenStart < stmtEnd_) {
                // Set again for each statement, since separators and numeric labels clear it to
                // let another statement follow directly.
                checkEnd = true;
                CompileStatement();
                if (checkEnd && token.kind != TK_END && !token.IsKeyword(KW_ELSE))
                    Raise(4);
            }
            controlTop->OnEndOfLine();
            // The copy keeps the pointer handed to progress valid after the file's record has been
            // removed.
            currentFileCopy_ = rec.path;
            if (progress) {
                progress->status = kStatus;
                progress->currentFile = currentFileCopy_.c_str();
                progress->linesProcessed++;
                progress->currentLine = rec.lineCounter;
            }
            rec.lineCounter++;
            return 1;
        }
    } catch (const TScriptError& e) {
        FillError(e.number, false);
    } catch (const std::bad_alloc&) {
        FillError(101, false);
    }
    return 0;
}

// Compiles the statement at the current token and leaves the token behind it. The caller checks
// that it really ended there, unless checkEnd was cleared.
void TScriptCompiler::CompileStatement() {
    if (token.kind == TK_END) {
        // The token stands on the NUL that replaced a colon, so scanning has to resume one
        // character further on or it would not advance.
        pos_ = tokenStart + 1;
        NextToken();
        checkEnd = false;
        return;
    }
    if (token.kind == TK_INVALID)
        Raise(3);
    // Some constructs take their lines whole and are asked before the normal dispatch, so words in
    // their body are not treated as statements.
    if (controlTop->wholeLine) {
        controlTop->OnLine();
        return;
    }
    switch (token.kind) {
    case TK_PUNCT:
        if (!token.IsPunct('?'))
            Raise(3);
        NextToken();
        CompilePrint(0);
        return;
    case TK_INTEGER: {
        // A number at the start of a statement is a label, stored under its decimal text. In 10
        // PRINT the statement follows without a colon, which is why checkEnd is cleared.
        const std::string name = std::to_string(token.value);
        NextToken();
        DeclareLabel(name);
        checkEnd = false;
        return;
    }
    case TK_REAL:
    case TK_STRING:
        Raise(3);
    case TK_IDENT:
        ParseIdentifierStatement();
        return;
    default:
        break;
    }
    const int k = token.value;
    // NextToken moves tokenStart, so the position is saved for the default case, where the error
    // column should point at the keyword itself.
    const size_t keywordStart = tokenStart;
    // Handled before the next token is read, because the text of a remark could fail to scan.
    // Jumping to stmtEnd_ also passes over colons in the remark, so nothing after REM is compiled.
    if (k == KW_REM) {
        pos_ = stmtEnd_;
        NextToken();
        return;
    }
    NextToken();
    switch (k) {
    case KW_CALL:
        CompileCall();
        break;
    case KW_CASE:
        controlTop->OnCase();
        break;
    case KW_CATCH:
        controlTop->OnCatch();
        break;
    case KW_CLOSE:
        CompileClose();
        break;
    case KW_CONST:
        CompileConst();
        break;
    case KW_DECLARE:
        CompileDeclare();
        break;
    case KW_DIAL:
        CompileDial();
        break;
    case KW_DIALOG:
        CompileDialog();
        break;
    case KW_DIALOGBOX:
        CompileDialogBox();
        break;
    case KW_DIM:
        ParseDimList(InRoutine(), current_->isStatic);
        break;
    case KW_DO:
        CompileDo();
        break;
    case KW_ELSE:
        controlTop->OnElse();
        break;
    case KW_ELSEIF:
        controlTop->OnElseIf();
        break;
    case KW_END:
        CompileEnd();
        break;
    case KW_EXIT:
        CompileExit();
        break;
    case KW_FLUSH:
        CompileFlush();
        break;
    case KW_FOR:
        CompileFor();
        break;
    case KW_FUNCTION:
        CompileSubOrFunction(true);
        break;
    case KW_GET:
        CompileGetPut(BI_GET);
        break;
    case KW_GOSUB:
        CompileGosub();
        break;
    case KW_GOTO:
        CompileGoto();
        break;
    case KW_IF:
        CompileIf();
        break;
    case KW_INPUT:
        CompileInput(0);
        break;
    case KW_LET:
        CompileLet();
        break;
    case KW_LOOP:
        CompileLoop();
        break;
    case KW_NAME:
        CompileName();
        break;
    case KW_NEXT:
        CompileNext();
        break;
    case KW_OPEN:
        CompileOpen();
        break;
    case KW_PRINT:
        CompilePrint(0);
        break;
    case KW_PUT:
        CompileGetPut(BI_PUT);
        break;
    case KW_RECEIVE:
        // RECEIVE and INPUT share one method and differ only in the argument, -1 against 0. SEND
        // and PRINT are paired in the same way.
        CompileInput(-1);
        break;
    case KW_RETURN:
        // A handler shares the GOSUB stack of the code it interrupted: a RETURN there
        // would leave the handler without ending it.
        if (whenDepth > 0)
            Raise(60);
        AppendStatement(new TStatementReturn);
        break;
    case KW_SEEK:
        CompileSeek();
        break;
    case KW_SELECT:
        CompileSelect();
        break;
    case KW_SEND:
        CompilePrint(-1);
        break;
    case KW_SHARED:
        break;
    case KW_STATIC:
        ParseDimList(true, true);
        break;
    case KW_SUB:
        CompileSubOrFunction(false);
        break;
    case KW_TYPE:
        CompileType();
        break;
    case KW_UNLOCK:
        break;
    case KW_WEND:
        controlTop->OnWend();
        break;
    case KW_WHEN:
        CompileWhen();
        break;
    case KW_WHILE:
        CompileWhile();
        break;
    default:
        tokenStart = keywordStart; // a keyword that starts no statement
        Raise(3);
    }
}

// Runs once, after the source stack has been emptied. An exception from here is caught in
// CompileNextLine and reported at the saved end of the main file.
void TScriptCompiler::GenerateCode() {
    std::string debug;
    if (wantDebug_) {
        debug += "N " + std::to_string(finished_.size()) + "\n";
        // Included files finish before the file that includes them, so the reverse order puts the
        // main file first.
        for (auto it = finished_.rbegin(); it != finished_.rend(); ++it)
            debug += "S " + std::to_string((*it)->fileIndex) + " " + (*it)->path + " " +
                     std::to_string((*it)->lineCounter) + "\n";
    }
    // The source texts are no longer needed, and the debug header has already taken what it uses
    // from them.
    finished_.clear();
    if (staticSize_ > kMaxStorage)
        throw TScriptError{101};
    TCodeGenerator gen(staticSize_);
    types.ForEach([&](const std::string&, TType* t) { t->BuildDialogBlob(gen); });
    // One label group spans all blocks, so it is opened before the first and closed after the
    // last, and a call can refer to a routine that is generated later.
    gen.routineGroup = gen.PushLabelGroup(10);
    for (auto& block : blocks_) {
        // The total is known only after all source has been read, so it is handed to the blocks
        // now and not when they are created.
        block->staticSize = staticSize_;
        block->Generate(gen);
        if (wantDebug_)
            block->WriteBlockDebugInfo(debug);
    }
    gen.PopLabelGroup();
    if (wantDebug_)
        debug += "Q\n";
    const std::vector<uint8_t> image = gen.Finish();
    // The last good image stays until the new one is complete on disk.
    if (!hostfs::WriteFileAtomically(imagePath_, image.data(), image.size()))
        throw TScriptError{2};
    // Written after the image, so if this step fails, error 2 is reported although the new image
    // is already in place.
    if (wantDebug_ && !hostfs::WriteFileAtomically(debugPath_, debug))
        throw TScriptError{2};
}

} // namespace zvscript
