/*
 * Turns the token list of a resource script into a TRcScript by recursive descent, with one token
 * of lookahead. ParseRcFile lexes the script and runs Script, which reads one resource after
 * another and hands each body to the method for its type. These methods pull tokens through Peek
 * and Next, which also carry out #define lines as they are reached, so a name has to be defined
 * before it is used. Numbers pass through the expression methods and then a range check that
 * narrows them. The first error throws TRcError, so no partial script is returned.
 */
#include "tools/zvrc/rc_parser.h"

#include "platform/sys/host_files.h"
#include "platform/sys/resources.h"
#include "platform/ui/win_defs.h"
#include "tools/zvrc/rc_error.h"
#include "tools/zvrc/rc_lexer.h"
#include "tools/zvrc/rc_names.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

namespace {

using hostfs::EqualsIgnoringCase;

// Where each resource was defined, to name the first place of a duplicate.
using TSeen = std::map<uint16_t, std::string>;

// What stands before the id in a control statement: Text takes a string, NoText goes straight to
// the id, and Icon takes a string or a resource number and may also leave out the size.
enum class TCtlForm { Text, NoText, Icon };
struct TCtlKind {
    const char* keyword;
    const char* className;
    uint32_t style; // besides WS_CHILD | WS_VISIBLE
    TCtlForm form;
};
// Shorthand control statements and the window class and style each stands for. Keywords are
// compared as whole words, so the order of rows does not matter. A new row needs no other change
// as long as one of the three forms fits its syntax.
constexpr TCtlKind kCtlKinds[] = {
    {"LTEXT", "STATIC", uint32_t(SS_LEFT) | WS_GROUP, TCtlForm::Text},
    {"RTEXT", "STATIC", uint32_t(SS_RIGHT) | WS_GROUP, TCtlForm::Text},
    {"CTEXT", "STATIC", uint32_t(SS_CENTER) | WS_GROUP, TCtlForm::Text},
    {"PUSHBUTTON", "BUTTON", uint32_t(BS_PUSHBUTTON) | WS_TABSTOP, TCtlForm::Text},
    {"DEFPUSHBUTTON", "BUTTON", uint32_t(BS_DEFPUSHBUTTON) | WS_TABSTOP, TCtlForm::Text},
    {"CHECKBOX", "BUTTON", uint32_t(BS_CHECKBOX) | WS_TABSTOP, TCtlForm::Text},
    {"AUTOCHECKBOX", "BUTTON", uint32_t(BS_AUTOCHECKBOX) | WS_TABSTOP, TCtlForm::Text},
    {"RADIOBUTTON", "BUTTON", BS_RADIOBUTTON, TCtlForm::Text},
    {"AUTORADIOBUTTON", "BUTTON", BS_AUTORADIOBUTTON, TCtlForm::Text},
    {"GROUPBOX", "BUTTON", BS_GROUPBOX, TCtlForm::Text},
    {"EDITTEXT", "EDIT", uint32_t(ES_LEFT) | WS_BORDER | WS_TABSTOP, TCtlForm::NoText},
    {"LISTBOX", "LISTBOX", uint32_t(LBS_NOTIFY) | WS_BORDER, TCtlForm::NoText},
    {"COMBOBOX", "COMBOBOX", uint32_t(CBS_SIMPLE) | WS_TABSTOP, TCtlForm::NoText},
    {"SCROLLBAR", "SCROLLBAR", SBS_HORZ, TCtlForm::NoText},
    {"ICON", "STATIC", SS_ICON, TCtlForm::Icon},
};
// Class names that a CONTROL statement may give without quotes. The spelling here is what reaches
// the result, so button in a script becomes BUTTON.
constexpr const char* kPredefinedClasses[] = {"BUTTON",  "EDIT",      "STATIC",
                                              "LISTBOX", "SCROLLBAR", "COMBOBOX"};
// Words accepted after STRINGTABLE or a resource type and then dropped; nothing of them is kept in
// the model.
constexpr const char* kMemoryOptions[] = {"DISCARDABLE", "MOVEABLE", "FIXED",     "PURE",
                                          "IMPURE",      "PRELOAD",  "LOADONCALL"};

// The token list is not changed after construction, so a reference returned by Peek or Next stays
// valid while parsing moves on. Many methods rely on this: they keep the first token of a value
// and name its line if a check fails later. The list must end with an End token, since that is
// what stops Peek and Next from running past it.
class TRcParser {
public:
    // The define table is held by reference because Define runs a second parser over the same
    // table; it must outlive the parser.
    TRcParser(std::vector<TRcToken> tokens, std::map<std::string, int64_t>& defines)
        : tokens_(std::move(tokens)), defines_(defines) {}

    TRcScript Script() {
        TRcScript script;
        while (Peek().kind != TRcTokenKind::End) {
            // A string table has no id of its own, so it has to be recognised before an id is
            // parsed; otherwise its keyword would be looked up as a name.
            if (IsKeyword("STRINGTABLE")) {
                Next();
                SkipMemoryOptions();
                StringTable(script);
                continue;
            }
            const TRcToken& at = Peek();
            // The id is a full expression, so a defined name works here. A name with no known
            // value is an error, not a resource identified by its name.
            uint16_t id = U16(ParseExpr(), at, "resource id");
            const TRcToken& type = Next();
            if (type.kind != TRcTokenKind::Name)
                Fail(type, "expected a resource type after the id");
            SkipMemoryOptions();
            if (EqualsIgnoringCase(type.text, "MENU")) {
                // The duplicate check comes before the body is parsed, so a repeated id is
                // reported ahead of errors inside the second definition. Each resource kind has
                // its own map: menu 100 and dialog 100 can both exist.
                Remember(menus_, id, at, "menu");
                script.menus.push_back(Menu(id));
            } else if (EqualsIgnoringCase(type.text, "DIALOG")) {
                Remember(dialogs_, id, at, "dialog");
                script.dialogs.push_back(Dialog(id));
            } else if (EqualsIgnoringCase(type.text, "ACCELERATORS")) {
                Remember(accels_, id, at, "accelerator table");
                script.accelerators.push_back(Accelerators(id));
            } else if (EqualsIgnoringCase(type.text, "BITMAP")) {
                Remember(bitmaps_, id, at, "bitmap");
                script.bitmaps.push_back(Image(id));
            } else if (EqualsIgnoringCase(type.text, "ICON")) {
                Remember(icons_, id, at, "icon");
                script.icons.push_back(Image(id));
            } else {
                Fail(type, "unknown resource type \"" + type.text + "\"");
            }
        }
        // Ids are unique within a kind by now, because Remember has thrown on a repeat, so the
        // sorted order depends on the ids alone and not on the order in the script.
        auto byId = [](const auto& a, const auto& b) { return a.id < b.id; };
        std::stable_sort(script.strings.begin(), script.strings.end(), byId);
        std::stable_sort(script.menus.begin(), script.menus.end(), byId);
        std::stable_sort(script.dialogs.begin(), script.dialogs.end(), byId);
        std::stable_sort(script.accelerators.begin(), script.accelerators.end(), byId);
        std::stable_sort(script.bitmaps.begin(), script.bitmaps.end(), byId);
        std::stable_sort(script.icons.begin(), script.icons.end(), byId);
        return script;
    }

    // The value of a #define body: one whole expression.
    int64_t DefineValue() {
        int64_t v = ParseExpr();
        // Without this check the rest of a value such as 1 2 would be dropped silently and the
        // name would become 1.
        if (Peek().kind != TRcTokenKind::End)
            Fail(Peek(), "unexpected \"" + Peek().text + "\" in the value");
        return v;
    }

private:
    [[noreturn]] static void Fail(const TRcToken& at, const std::string& message) {
        throw TRcError(at.file, at.line, message);
    }

    static std::string Where(const TRcToken& at) { return at.file + ":" + std::to_string(at.line); }

    // The current token; #define lines met on the way take effect here, in source order.
    const TRcToken& Peek() {
        // A loop, because several #define lines may follow each other. The position moves on after
        // each, so a definition is carried out once however often Peek is called. This also works
        // in the middle of a statement.
        while (tokens_[pos_].kind == TRcTokenKind::Define) {
            Define(tokens_[pos_]);
            ++pos_;
        }
        return tokens_[pos_];
    }
    const TRcToken& Next() {
        const TRcToken& t = Peek();
        // End is never consumed: further calls return it again, and the index stays on the last
        // token.
        if (t.kind != TRcTokenKind::End)
            ++pos_;
        return t;
    }

    // Evaluates the value at once and stores a number, not tokens as the C preprocessor would.
    // With A defined as 1 + 2, the expression 10 - A is 10 - 3 = 7, where textual replacement
    // would give 11. The value may use names defined earlier, since the inner parser shares the
    // table.
    void Define(const TRcToken& def) {
        std::vector<TRcToken> body = def.body;
        // The body comes without an End token, which the inner parser needs in order to stop. It
        // carries the file and line of the definition, so a value that breaks off is reported
        // there.
        TRcToken end;
        end.kind = TRcTokenKind::End;
        end.file = def.file;
        end.line = def.line;
        body.push_back(end);
        int64_t value = TRcParser(std::move(body), defines_).DefineValue();
        auto known = defines_.find(def.text);
        std::optional<uint32_t> builtIn = LookupRcName(def.text);
        // Repeating a definition with the same value is allowed. For a built-in name, equal 32-bit
        // patterns are enough: if the built-in value is 0xFFFFFFFF, a definition as -1 passes,
        // because uint32_t(-1) is the same number.
        if ((known != defines_.end() && known->second != value) ||
            (builtIn && int64_t(*builtIn) != value && uint32_t(value) != *builtIn))
            Fail(def, def.text + " is defined again with another value");
        defines_[def.text] = value;
    }

    // Compares just the first character of the token's text, so it suits punctuation of a single
    // character.
    bool IsPunct(char c) {
        const TRcToken& t = Peek();
        return t.kind == TRcTokenKind::Punct && t.text[0] == c;
    }
    bool IsKeyword(const char* word) {
        const TRcToken& t = Peek();
        return t.kind == TRcTokenKind::Name && EqualsIgnoringCase(t.text, word);
    }
    // BEGIN and { are interchangeable, as are END and }, and the pair is not matched: a block
    // opened with BEGIN may be closed with }.
    bool IsBegin() { return IsKeyword("BEGIN") || IsPunct('{'); }
    bool IsEnd() { return IsKeyword("END") || IsPunct('}'); }
    static std::string Describe(const TRcToken& t) {
        switch (t.kind) {
        case TRcTokenKind::End:
            return "the end of the file";
        case TRcTokenKind::String:
            return "a string";
        default:
            return "\"" + (t.kind == TRcTokenKind::Number ? std::to_string(t.number) : t.text) +
                   "\"";
        }
    }
    void Expect(char c) {
        if (!IsPunct(c))
            Fail(Peek(), std::string("expected '") + c + "' but found " + Describe(Peek()));
        Next();
    }
    void ExpectBegin() {
        if (!IsBegin())
            Fail(Peek(), "expected BEGIN but found " + Describe(Peek()));
        Next();
    }
    // Inside a block: fails at the end of the file, which means a missing END.
    void NotAtEnd() {
        if (Peek().kind == TRcTokenKind::End)
            Fail(Peek(), "missing END");
    }
    void SkipMemoryOptions() {
        // Takes any number of options in any order, including none, and stops at the first other
        // token without consuming it.
        for (;;) {
            bool any = false;
            for (const char* option : kMemoryOptions)
                any = any || IsKeyword(option);
            if (!any)
                return;
            Next();
        }
    }

    // Integer expressions: numbers and names with | + - ~ and parentheses, C precedence.
    int64_t ParseExpr() {
        // The three levels give the precedence: | is handled here, + and - in ParseSum, signs, ~
        // and parentheses in ParseUnary. So 1 | 2 + 4 is 1 | 6 = 7. No level consumes a token it
        // does not know, which leaves the comma or keyword after the expression to the caller.
        int64_t v = ParseSum();
        while (IsPunct('|')) {
            Next();
            v |= ParseSum();
        }
        return v;
    }
    int64_t ParseSum() {
        int64_t v = ParseUnary();
        while (IsPunct('+') || IsPunct('-')) {
            bool plus = Next().text[0] == '+';
            int64_t w = ParseUnary();
            // Works from left to right, so 10 - 3 - 2 is 5.
            v = plus ? v + w : v - w;
            // The limits cover both signed and unsigned 32-bit values. They are tested after each
            // step, so 0xFFFFFFFF + 1 - 1 fails although its end result would fit.
            if (v > 0xFFFFFFFFll || v < -0x80000000ll)
                Fail(Peek(), "value out of range");
        }
        return v;
    }
    int64_t ParseUnary() {
        if (IsPunct('-')) {
            Next();
            // Recursion lets prefixes stack, as in -~0, and binds them tighter than a following +
            // or -.
            return -ParseUnary();
        }
        if (IsPunct('~')) {
            Next();
            // Inverts within 32 bits and widens without a sign: ~0 gives 4294967295, not -1. A
            // 64-bit inversion would make ~0 negative and fail the checks that accept only values
            // from 0 up.
            return int64_t(~uint32_t(ParseUnary()));
        }
        const TRcToken& t = Next();
        switch (t.kind) {
        case TRcTokenKind::Number:
            return t.number;
        case TRcTokenKind::Name: {
            // Script definitions come before built-in names. Define has refused conflicting
            // values, so the two can differ only in sign, as with -1 and 0xFFFFFFFF, and then the
            // script's form is used.
            auto it = defines_.find(t.text);
            if (it != defines_.end())
                return it->second;
            if (std::optional<uint32_t> v = LookupRcName(t.text))
                return *v;
            Fail(t, "unknown name \"" + t.text + "\"");
        }
        case TRcTokenKind::Punct:
            if (t.text[0] == '(') {
                int64_t v = ParseExpr();
                Expect(')');
                return v;
            }
            // Any punctuation other than an opening parenthesis cannot start a value and gets the
            // same error as a string or the end of the file.
            [[fallthrough]];
        default:
            Fail(t, "expected a number or a name but found " + Describe(t));
        }
    }

    // A style: names ORed together, NOT name removing a style, starting from base.
    uint32_t ParseStyle(uint32_t base) {
        // Each term is read with ParseSum rather than ParseExpr, because ParseExpr would swallow
        // the | itself and a NOT after it would be taken for an unknown name. Terms apply from
        // left to right: with base 0, A | NOT A gives 0, while NOT A | A gives A.
        uint32_t v = base;
        for (;;) {
            if (IsKeyword("NOT")) {
                Next();
                v &= ~U32(ParseSum(), Peek());
            } else {
                v |= U32(ParseSum(), Peek());
            }
            if (!IsPunct('|'))
                return v;
            Next();
        }
    }

    static uint16_t U16(int64_t v, const TRcToken& at, const char* what) {
        if (v < 0 || v > 0xFFFF)
            Fail(at, std::string(what) + " " + std::to_string(v) + " is out of range 0 to 65535");
        return uint16_t(v);
    }
    static int16_t I16(int64_t v, const TRcToken& at) {
        if (v < -32768 || v > 32767)
            Fail(at, "coordinate " + std::to_string(v) + " is out of range");
        return int16_t(v);
    }
    // Accepts the signed and the unsigned way of writing a 32-bit value; a negative one keeps its
    // bit pattern, so -1 becomes 0xFFFFFFFF.
    static uint32_t U32(int64_t v, const TRcToken& at) {
        if (v < -0x80000000ll || v > 0xFFFFFFFFll)
            Fail(at, "value out of range");
        return uint32_t(v);
    }
    int16_t Coord() {
        const TRcToken& at = Peek();
        return I16(ParseExpr(), at);
    }

    // A string used as a text of the program: its Windows-1252 bytes.
    std::string Text() {
        const TRcToken& t = Next();
        if (t.kind != TRcTokenKind::String)
            Fail(t, "expected a string but found " + Describe(t));
        // The lexer only records that a string has no Windows-1252 form; it becomes an error here,
        // where those bytes are needed. A file name never passes through this method and so may
        // hold other characters.
        if (!t.ansiError.empty())
            Fail(t, t.ansiError);
        return t.ansi;
    }

    void Remember(TSeen& seen, uint16_t id, const TRcToken& at, const char* what) {
        // emplace leaves an existing entry alone, so the message can name the place of the first
        // definition.
        auto [it, fresh] = seen.emplace(id, Where(at));
        if (!fresh)
            Fail(at, std::string("duplicate ") + what + " id " + std::to_string(id) +
                         " (first defined at " + it->second + ")");
    }

    // All string tables of a script feed one list and one map of seen ids, so an id repeated in a
    // different table is a duplicate too.
    void StringTable(TRcScript& script) {
        ExpectBegin();
        while (!IsEnd()) {
            NotAtEnd();
            const TRcToken& at = Peek();
            uint16_t id = U16(ParseExpr(), at, "string id");
            // The comma between id and text is optional.
            if (IsPunct(','))
                Next();
            Remember(strings_, id, at, "string");
            script.strings.push_back({id, Text()});
        }
        Next();
    }

    uint16_t MenuOptions() {
        uint16_t flags = 0;
        for (;;) {
            // Options may follow with or without commas. After a comma an option is required, so a
            // misspelt one is reported here; without a comma, an unknown word ends the list and is
            // left for MenuBlock.
            bool comma = IsPunct(',');
            if (comma)
                Next();
            if (IsKeyword("GRAYED"))
                flags |= RES_MF_GRAYED;
            else if (IsKeyword("CHECKED"))
                flags |= RES_MF_CHECKED;
            else if (IsKeyword("HELP"))
                flags |= RES_MF_HELP;
            else if (comma)
                Fail(Peek(), "unknown menu option " + Describe(Peek()));
            else
                return flags;
            Next();
        }
    }

    // Flattens the menu tree into one list in which an item's level gives its depth. A popup File
    // at level 0 holding Open and Exit becomes File 0, Open 1, Exit 1, and the next item at level
    // 0 shows that the popup has ended.
    void MenuBlock(uint8_t level, TRcMenu& menu) {
        ExpectBegin();
        while (!IsEnd()) {
            NotAtEnd();
            const TRcToken& at = Peek();
            TRcMenuItem item;
            item.level = level;
            if (IsKeyword("MENUITEM")) {
                Next();
                if (IsKeyword("SEPARATOR")) {
                    Next();
                    item.kind = RES_MENU_SEPARATOR;
                    menu.items.push_back(item);
                    continue;
                }
                item.kind = RES_MENU_ITEM;
                item.text = Text();
                Expect(',');
                const TRcToken& idAt = Peek();
                item.id = U16(ParseExpr(), idAt, "command id");
                item.flags = MenuOptions();
                menu.items.push_back(item);
            } else if (IsKeyword("POPUP")) {
                Next();
                // The level is a uint8_t, so one more step from 255 would wrap to 0 and put the
                // nested items at the top of the menu.
                if (level == 0xFF)
                    Fail(at, "popups nested too deeply");
                item.kind = RES_MENU_POPUP;
                item.text = Text();
                item.flags = MenuOptions();
                // The popup has to be added before its block is parsed, since the items after it
                // with a higher level are its contents.
                menu.items.push_back(item);
                MenuBlock(uint8_t(level + 1), menu);
            } else {
                Fail(at, "expected MENUITEM or POPUP but found " + Describe(at));
            }
            if (menu.items.size() > 0xFFFF)
                Fail(at, "too many menu items");
        }
        Next();
    }

    TRcMenu Menu(uint16_t id) {
        TRcMenu menu;
        menu.id = id;
        MenuBlock(0, menu);
        return menu;
    }

    // A control's text: a string, or a resource number (an icon's) written as "#n".
    std::string ControlText() {
        if (Peek().kind == TRcTokenKind::String)
            return Text();
        const TRcToken& at = Peek();
        // A resource number 100 is stored as the text #100, which keeps strings and numbers in the
        // same field.
        return "#" + std::to_string(U16(ParseExpr(), at, "resource id"));
    }

    int32_t ControlId() {
        const TRcToken& at = Peek();
        int64_t v = ParseExpr();
        // Allows negative ids down to -32768 as well as unsigned 16-bit ones up to 65535, so both
        // -1 and 65535 pass and stay different values in the int32_t.
        if (v < -32768 || v > 0xFFFF)
            Fail(at, "control id " + std::to_string(v) + " is out of range");
        return int32_t(v);
    }

    void Rect(TRcControl& c) {
        c.x = Coord();
        Expect(',');
        c.y = Coord();
        Expect(',');
        c.cx = Coord();
        Expect(',');
        c.cy = Coord();
    }

    // [, style [, exstyle]] after a control's rectangle.
    void TrailingStyles(TRcControl& c) {
        if (!IsPunct(','))
            return;
        Next();
        // The style built so far is the base, so the statement adds to the defaults and NOT can
        // take one away: NOT WS_TABSTOP on a PUSHBUTTON leaves its other styles in place.
        c.style = ParseStyle(c.style);
        if (!IsPunct(','))
            return;
        Next();
        c.exStyle = U32(ParseExpr(), Peek());
    }

    // Reads one control statement. Dialog has checked that the first token is a name. The generic
    // CONTROL form names its class and gives the style before the rectangle; the shorthand forms
    // take both class and default style from kCtlKinds and allow styles after it.
    TRcControl Control() {
        const TRcToken& at = Next();
        TRcControl c;
        c.style = WS_CHILD | WS_VISIBLE;
        if (EqualsIgnoringCase(at.text, "CONTROL")) {
            c.text = ControlText();
            Expect(',');
            c.id = ControlId();
            Expect(',');
            const TRcToken& cls = Peek();
            if (cls.kind == TRcTokenKind::String) {
                c.className = Text();
            } else {
                for (const char* name : kPredefinedClasses)
                    if (cls.kind == TRcTokenKind::Name && EqualsIgnoringCase(cls.text, name))
                        c.className = name;
                // An unquoted word outside the list is refused; other window classes have to be
                // written as strings.
                if (c.className.empty())
                    Fail(cls, "expected a class name but found " + Describe(cls));
                Next();
            }
            // Only a quoted empty string can get this far without a name, as the unquoted case has
            // already failed above.
            if (c.className.empty())
                Fail(cls, "empty class name");
            Expect(',');
            // Starts from WS_CHILD | WS_VISIBLE, so a control is visible unless the statement says
            // NOT WS_VISIBLE.
            c.style = ParseStyle(c.style);
            Expect(',');
            Rect(c);
            if (IsPunct(',')) {
                Next();
                c.exStyle = U32(ParseExpr(), Peek());
            }
            return c;
        }
        for (const TCtlKind& kind : kCtlKinds) {
            if (!EqualsIgnoringCase(at.text, kind.keyword))
                continue;
            c.className = kind.className;
            c.style |= kind.style;
            if (kind.form != TCtlForm::NoText) {
                c.text = kind.form == TCtlForm::Icon ? ControlText() : Text();
                Expect(',');
            }
            c.id = ControlId();
            Expect(',');
            if (kind.form == TCtlForm::Icon) {
                // ICON name, id, x, y [, cx, cy [, style [, exstyle]]]
                c.x = Coord();
                Expect(',');
                c.y = Coord();
                // The size of an icon may be left out and then stays 0 by 0. Styles can follow
                // only after a size, because the first number after y is always read as the width.
                if (IsPunct(',')) {
                    Next();
                    c.cx = Coord();
                    Expect(',');
                    c.cy = Coord();
                }
            } else {
                Rect(c);
            }
            TrailingStyles(c);
            return c;
        }
        Fail(at, "unknown control statement " + Describe(at));
    }

    TRcDialog Dialog(uint16_t id) {
        TRcDialog d;
        d.id = id;
        // The style of a dialog without a STYLE statement.
        d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        d.x = Coord();
        Expect(',');
        d.y = Coord();
        Expect(',');
        d.cx = Coord();
        Expect(',');
        d.cy = Coord();
        bool caption = false, font = false;
        // The statements before BEGIN may come in any order, and a repeated one overwrites the
        // earlier value. A missing BEGIN cannot loop forever: Next returns End there, which is not
        // a name and fails.
        while (!IsBegin()) {
            const TRcToken& at = Next();
            if (at.kind != TRcTokenKind::Name)
                Fail(at, "expected a dialog statement or BEGIN but found " + Describe(at));
            if (EqualsIgnoringCase(at.text, "STYLE")) {
                // Base 0 makes STYLE replace the default style instead of adding to it.
                d.style = ParseStyle(0);
            } else if (EqualsIgnoringCase(at.text, "EXSTYLE")) {
                d.exStyle = ParseStyle(0);
            } else if (EqualsIgnoringCase(at.text, "CAPTION")) {
                d.caption = Text();
                caption = true;
            } else if (EqualsIgnoringCase(at.text, "CLASS")) {
                d.className = Text();
            } else if (EqualsIgnoringCase(at.text, "FONT")) {
                const TRcToken& sizeAt = Peek();
                d.fontSize = U16(ParseExpr(), sizeAt, "font size");
                Expect(',');
                d.fontName = Text();
                font = true;
            } else {
                Fail(at, "unknown dialog statement " + Describe(at));
            }
        }
        // The caption and font bits are added after all statements have been read, so a STYLE that
        // follows CAPTION or FONT cannot wipe them out. This also means that NOT WS_CAPTION has no
        // effect when there is a caption.
        if (caption)
            d.style |= WS_CAPTION;
        if (font)
            d.style |= DS_SETFONT;
        Next();
        while (!IsEnd()) {
            NotAtEnd();
            if (Peek().kind != TRcTokenKind::Name)
                Fail(Peek(), "expected a control statement but found " + Describe(Peek()));
            d.controls.push_back(Control());
            if (d.controls.size() > 0xFFFF)
                Fail(Peek(), "too many controls");
        }
        Next();
        return d;
    }

    // Each entry is a key, a command id and options. A key given as a string is kept as text until
    // the options are known, because VIRTKEY changes how it is converted.
    TRcAccelTable Accelerators(uint16_t id) {
        TRcAccelTable table;
        table.id = id;
        ExpectBegin();
        while (!IsEnd()) {
            NotAtEnd();
            const TRcToken& at = Peek();
            TRcAccel a;
            std::string keyText;
            bool isString = at.kind == TRcTokenKind::String;
            uint16_t key = 0;
            if (isString) {
                keyText = Text();
            } else {
                key = U16(ParseExpr(), at, "key");
            }
            Expect(',');
            const TRcToken& idAt = Peek();
            a.id = U16(ParseExpr(), idAt, "command id");
            // ASCII and VIRTKEY exclude each other and the later one wins. NOINVERT is accepted
            // but sets no flag.
            while (IsPunct(',')) {
                Next();
                const TRcToken& opt = Next();
                auto is = [&](const char* w) {
                    return opt.kind == TRcTokenKind::Name && EqualsIgnoringCase(opt.text, w);
                };
                if (is("VIRTKEY"))
                    a.flags |= RES_FVIRTKEY;
                else if (is("ASCII"))
                    a.flags &= uint8_t(~RES_FVIRTKEY);
                else if (is("SHIFT"))
                    a.flags |= RES_FSHIFT;
                else if (is("CONTROL"))
                    a.flags |= RES_FCONTROL;
                else if (is("ALT"))
                    a.flags |= RES_FALT;
                else if (!is("NOINVERT"))
                    Fail(opt, "unknown accelerator option " + Describe(opt));
            }
            if (isString) {
                // A lone ^ has length 1 and therefore means the character itself; only with a
                // second character does it mark a control key.
                bool caret = keyText.size() == 2 && keyText[0] == '^';
                if (keyText.size() != 1 && !caret)
                    Fail(at, "an accelerator key is one character or ^ and a letter");
                unsigned char c = static_cast<unsigned char>(keyText.back());
                if (caret) {
                    if (c >= 'a' && c <= 'z')
                        c = static_cast<unsigned char>(c - 'a' + 'A');
                    // The range from @ to _ maps to the control codes 0 to 31: ^c is raised to C,
                    // which is 67, and 67 - 64 gives 3. Such a code is a character and not a
                    // virtual key, so it is refused together with VIRTKEY.
                    if (c < '@' || c > '_' || (a.flags & RES_FVIRTKEY))
                        Fail(at, "bad control key \"" + keyText + "\"");
                    key = uint16_t(c - '@');
                } else {
                    // Virtual key codes of letters equal their capitals, so "a" with VIRTKEY
                    // becomes 65. Without VIRTKEY the character keeps its case and "a" stays 97.
                    if ((a.flags & RES_FVIRTKEY) && c >= 'a' && c <= 'z')
                        c = static_cast<unsigned char>(c - 'a' + 'A');
                    key = c;
                }
            }
            a.key = key;
            table.entries.push_back(a);
            if (table.entries.size() > 0xFFFF)
                Fail(at, "too many accelerators");
        }
        Next();
        return table;
    }

    // Loads the whole file into the model, so a missing or empty image fails during parsing and
    // not when the tables are written.
    TRcImage Image(uint16_t id) {
        const TRcToken& t = Next();
        if (t.kind != TRcTokenKind::String)
            Fail(t, "expected a file name in double quotes but found " + Describe(t));
        TRcImage image;
        image.id = id;
        // A relative path starts at the directory of the file that contains the statement, which
        // for an included file may differ from that of the main script. The parts are joined
        // without a separator, so DirectoryPart has to supply it.
        image.path =
            (!t.text.empty() && t.text[0] == '/') ? t.text : hostfs::DirectoryPart(t.file) + t.text;
        if (!hostfs::ReadWholeFile(image.path, image.data))
            Fail(t, "cannot read \"" + image.path + "\": " + std::strerror(errno));
        if (image.data.empty())
            Fail(t, "\"" + image.path + "\" is empty");
        if (image.data.size() > 0xFFFFFFFFu)
            Fail(t, "\"" + image.path + "\" is too large");
        return image;
    }

    std::vector<TRcToken> tokens_;
    size_t pos_ = 0;
    std::map<std::string, int64_t>& defines_;
    TSeen strings_, menus_, dialogs_, accels_, bitmaps_, icons_;
};

} // namespace

TRcScript ParseRcFile(const std::string& path) {
    // Definitions last for one call, so scripts parsed one after another do not see each other's
    // names.
    std::map<std::string, int64_t> defines;
    return TRcParser(LexRcFile(path), defines).Script();
}
