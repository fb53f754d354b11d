/*
 * Checks the text of an edit while it is typed and again as a whole, and moves a number between
 * text and buffer. IsValidInput judges a text that may still grow, IsValid judges a finished one,
 * and Valid joins IsValid to the error report, which goes through the replaceable procedure in
 * gErrorProc. The picture validator parses its picture into a tree of nodes on each call, then
 * runs a backtracking matcher that may change the text in place, raising letters and appending
 * literals. The IsValid methods therefore work on a copy.
 */
#include "platform/ui/validators.h"

#include <QMessageBox>
#include <QWidget>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/ui/host_widget.h"

namespace {

// The box gets the top-level window around the owner's widget as parent; without an owner or a
// widget it has no parent.
void DefaultErrorProc(TWindow* owner, const std::string& message) {
    QWidget* parent = owner ? owner->HostWidget() : nullptr;
    QMessageBox::critical(parent ? parent->window() : nullptr, QStringLiteral("Validator Error"),
                          AnsiToQString(message));
}

// Shared by all validators. It is never null, because the setter turns null back into the default,
// so the report calls it without a test.
TValidatorErrorProc gErrorProc = DefaultErrorProc;

} // namespace

void SetValidatorErrorProc(TValidatorErrorProc proc) {
    gErrorProc = proc ? proc : DefaultErrorProc;
}

void ReportValidatorError(TWindow* owner, const std::string& message) {
    gErrorProc(owner, message);
}

// ---------------------------------------------------------------------------------------

TCharSet::TCharSet(std::string_view spec) {
    *this += spec;
}

// Adds to the set without clearing it. A '-' with no character on both sides stands for itself: in
// "-0-9" the first '-' is followed by '0', so it is set alone, and then "0-9" is taken as a range.
TCharSet& TCharSet::operator+=(std::string_view spec) {
    for (size_t i = 0; i < spec.size(); ++i) {
        const unsigned char a = static_cast<unsigned char>(spec[i]);
        if (i + 2 < spec.size() && spec[i + 1] == '-') {
            const unsigned char b = static_cast<unsigned char>(spec[i + 2]);
            // The counter is wider than a byte, so a range ending at 255 still stops. A reversed
            // range such as "9-0" adds nothing.
            for (unsigned c = a; c <= b; ++c)
                bits_.set(c);
            i += 2;
        } else {
            bits_.set(a);
        }
    }
    return *this;
}

// ---------------------------------------------------------------------------------------

bool TValidator::IsValidInput(std::string&, bool) {
    return true;
}
bool TValidator::IsValid(const char*) {
    return true;
}
void TValidator::Error(TWindow*) {}
unsigned TValidator::Transfer(std::string&, void*, TTransferDirection) {
    return 0;
}

// Both calls are virtual, so a derived class changes the check or the message without replacing
// this method. A null text counts as empty.
bool TValidator::Valid(const char* text, TWindow* owner) {
    if (IsValid(text ? text : ""))
        return true;
    Error(owner);
    return false;
}

// ---------------------------------------------------------------------------------------

bool TFilterValidator::IsValidInput(std::string& text, bool) {
    // An empty text passes, as there is no character to refuse.
    for (unsigned char c : text)
        if (!validChars_.Has(c))
            return false;
    return true;
}

bool TFilterValidator::IsValid(const char* text) {
    std::string t = text ? text : "";
    // The call is virtual: a derived class that overrides IsValidInput changes this check too.
    return IsValidInput(t, false);
}

void TFilterValidator::Error(TWindow* owner) {
    ReportValidatorError(owner, "Invalid character in input");
}

// ---------------------------------------------------------------------------------------

TRangeValidator::TRangeValidator(int32_t min, int32_t max)
    : TFilterValidator(TCharSet(min < 0 ? "-0-9" : "0-9")), min_(min), max_(max) {}

namespace {
// The number of a whole text of digits (an optional leading minus); false when it is not
// one or does not fit 32 bits.
bool ParseLong(const char* text, int32_t& value) {
    // Because of this the range validator refuses an empty text, although the character filter
    // lets it pass.
    if (!text || !*text)
        return false;
    const char* p = text;
    if (*p == '-' || *p == '+')
        ++p;
    if (!*p)
        return false;
    // strtoll would skip leading blanks and stop quietly at a letter, so everything after the one
    // sign must be a digit.
    for (const char* q = p; *q; ++q)
        if (*q < '0' || *q > '9')
            return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // mistaken for a new one.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // "2147483648" fits the 64-bit result but not int32_t, and is refused here.
    if (errno == ERANGE || *end || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int32_t(v);
    return true;
}
} // namespace

// The filter runs first and refuses a '+', which ParseLong alone would take. The limits count only
// here, not while typing: with 10 to 20, "1" passes the inherited IsValidInput but fails this
// check.
bool TRangeValidator::IsValid(const char* text) {
    if (!TFilterValidator::IsValid(text))
        return false;
    int32_t v = 0;
    return ParseLong(text, v) && v >= min_ && v <= max_;
}

void TRangeValidator::Error(TWindow* owner) {
    char text[80];
    // Two numbers of 11 characters, such as -2147483648, make a message of 53 characters, well
    // inside the buffer.
    std::snprintf(text, sizeof text, "Value is not in the range %ld to %ld.", long(min_),
                  long(max_));
    ReportValidatorError(owner, text);
}

unsigned TRangeValidator::Transfer(std::string& text, void* buffer, TTransferDirection dir) {
    if (!HasOption(voTransfer))
        return 0;
    int32_t v = 0;
    switch (dir) {
    case tdGetData:
        // Text that is not a number reads as 0; the close check refuses it before then.
        if (!ParseLong(text.c_str(), v))
            v = 0;
        // memcpy lets the buffer have any alignment; it must have room for four bytes.
        std::memcpy(buffer, &v, sizeof v);
        break;
    case tdSetData:
        std::memcpy(&v, buffer, sizeof v);
        // The number is written as it comes, without a check against the limits.
        text = std::to_string(v);
        break;
    // Neither text nor buffer is touched, so a caller can ask for the size before it has a buffer.
    case tdSizeData:
        break;
    }
    return sizeof(int32_t);
}

// ---------------------------------------------------------------------------------------
// Picture validator

namespace {

struct TPicNode;
using TPicSeq = std::vector<TPicNode>;

// One element of a parsed picture. Nodes nest through alts, which stays empty for the kinds that
// match a single character.
struct TPicNode {
    enum Kind { Digit, Letter, LetterUp, AnyUp, Any, Literal, Group, Optional, Repeat } kind;
    char ch = 0;
    int count = -1;            // Repeat: -1 any number
    std::vector<TPicSeq> alts; // Group and Optional: alternatives; Repeat: one sequence
};

class TPicParser {
public:
    explicit TPicParser(const std::string& s) : s_(s) {}
    bool Parse(std::vector<TPicSeq>& alts) {
        if (!Alternatives(alts, '\0'))
            return false;
        return pos_ == s_.size();
    }

private:
    // Reads sequences separated by commas up to the closing bracket, or to the end of the picture
    // when close is '\0'. There is at least one alternative, and it may be empty: "#," means a
    // digit or nothing.
    bool Alternatives(std::vector<TPicSeq>& alts, char close) {
        alts.emplace_back();
        while (pos_ < s_.size()) {
            const char c = s_[pos_];
            if (c == ',') {
                ++pos_;
                alts.emplace_back();
                continue;
            }
            if (c == ']' || c == '}') {
                if (c != close)
                    return false;
                // The bracket is left unread; Item steps over it.
                return true;
            }
            TPicNode n{};
            if (!Item(n))
                return false;
            alts.back().push_back(std::move(n));
        }
        // Running out of picture is right at the top level but means an unclosed bracket inside
        // one.
        return close == '\0';
    }

    // Needs at least one character left, since it reads before testing; its callers check that.
    bool Item(TPicNode& n) {
        const char c = s_[pos_++];
        switch (c) {
        case '#':
            n.kind = TPicNode::Digit;
            return true;
        case '?':
            n.kind = TPicNode::Letter;
            return true;
        case '&':
            n.kind = TPicNode::LetterUp;
            return true;
        case '!':
            n.kind = TPicNode::AnyUp;
            return true;
        case '@':
            n.kind = TPicNode::Any;
            return true;
        case ';':
            if (pos_ >= s_.size())
                return false;
            n.kind = TPicNode::Literal;
            n.ch = s_[pos_++];
            return true;
        case '[':
        case '{': {
            n.kind = c == '[' ? TPicNode::Optional : TPicNode::Group;
            if (!Alternatives(n.alts, c == '[' ? ']' : '}'))
                return false;
            if (pos_ >= s_.size())
                return false;
            ++pos_;
            return true;
        }
        case '*': {
            n.kind = TPicNode::Repeat;
            int count = -1;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
                // For "*12#" count goes from -1 to 1 to 12. The digits after '*' are taken as the
                // count, so repeating a literal digit needs a group or ';', as in "*3{5}".
                count = (count < 0 ? 0 : count * 10) + (s_[pos_++] - '0');
                if (count > 10000)
                    return false;
            }
            n.count = count;
            // Without this test Item would take the comma or bracket as a literal to repeat.
            if (pos_ >= s_.size() || s_[pos_] == ',' || s_[pos_] == ']' || s_[pos_] == '}')
                return false;
            TPicNode inner{};
            if (!Item(inner))
                return false;
            n.alts.push_back(TPicSeq{std::move(inner)});
            return true;
        }
        default:
            n.kind = TPicNode::Literal;
            n.ch = c;
            return true;
        }
    }

    const std::string& s_;
    size_t pos_ = 0;
};

// Results ordered so that the best of several ways wins.
enum TMatch { kError = 0, kIncomplete = 1, kComplete = 2 };
using TCont = std::function<TMatch(size_t)>;

// Matches by continuations: each step gets the function k that matches the rest of the picture
// from a position, so a choice is judged by how the whole text ends, not by its own part.
class TPicMatcher {
public:
    TPicMatcher(std::string& text, bool autoFill) : t_(text), fill_(autoFill) {}

    TMatch Alts(const std::vector<TPicSeq>& alts, size_t pos, const TCont& k) {
        TMatch best = kError;
        for (const TPicSeq& seq : alts) {
            best = std::max(best, Seq(seq, 0, pos, k));
            if (best == kComplete)
                break;
        }
        return best;
    }

private:
    TMatch Seq(const TPicSeq& seq, size_t i, size_t pos, const TCont& k) {
        // Nested options and repeats can multiply the ways to try. Past the limit every further
        // step fails, which ends the search.
        if (++steps_ > kMaxSteps)
            return kError;
        if (i == seq.size())
            return k(pos);
        const TPicNode& n = seq[i];
        const TCont next = [&](size_t p) { return Seq(seq, i + 1, p, k); };
        switch (n.kind) {
        case TPicNode::Group:
            return Alts(n.alts, pos, next);
        case TPicNode::Optional: {
            // Text that has ended matches the rest of the picture as far as it goes.
            TMatch m = Alts(n.alts, pos, next);
            if (m == kComplete)
                return m;
            // Skipping the part may do better than using it. For "[#]#" and "5", the optional
            // digit takes the 5 and leaves the last one incomplete, while skipping gives a
            // complete match.
            return std::max(m, next(pos));
        }
        case TPicNode::Repeat:
            return Repeat(n, 0, pos, next);
        default:
            return Char(n, pos, next);
        }
    }

    // done counts the finished rounds. "*3#" on "12" reaches the third round at the end of the
    // text and is incomplete.
    TMatch Repeat(const TPicNode& n, int done, size_t pos, const TCont& k) {
        if (n.count >= 0 && done == n.count)
            return k(pos);
        if (n.count < 0) {
            // Any number: one more (only when it consumes text), else stop here.
            TMatch more = kError;
            if (pos < t_.size())
                more = Seq(n.alts[0], 0, pos,
                           [&](size_t p) { return p > pos ? Repeat(n, done + 1, p, k) : kError; });
            // An open repeat starts a round only while text is left; otherwise filling could
            // append literals without end. The p > pos test stops a body that can match nothing,
            // as in "*[#]", from recursing forever.
            if (more == kComplete)
                return more;
            return std::max(more, k(pos));
        }
        return Seq(n.alts[0], 0, pos, [&](size_t p) { return Repeat(n, done + 1, p, k); });
    }

    TMatch Char(const TPicNode& n, size_t pos, const TCont& k) {
        if (pos >= t_.size()) {
            // With "##-##" and "12" the '-' is appended and the next digit is incomplete, so the
            // text stays "12-". It is taken back only when the rest cannot match.
            if (fill_ && n.kind == TPicNode::Literal) {
                t_.push_back(n.ch);
                const TMatch m = k(pos + 1);
                if (m == kError)
                    t_.pop_back();
                return m;
            }
            return kIncomplete;
        }
        const unsigned char c = static_cast<unsigned char>(t_[pos]);
        switch (n.kind) {
        case TPicNode::Digit:
            if (!std::isdigit(c))
                return kError;
            break;
        case TPicNode::Letter:
            if (!std::isalpha(c))
                return kError;
            break;
        case TPicNode::LetterUp:
            if (!std::isalpha(c))
                return kError;
            t_[pos] = char(std::toupper(c));
            break;
        case TPicNode::AnyUp:
            t_[pos] = char(std::toupper(c));
            break;
        case TPicNode::Any:
            break;
        case TPicNode::Literal:
            // Case is ignored in the comparison, and the text then takes the picture's spelling.
            if (std::toupper(c) != std::toupper(static_cast<unsigned char>(n.ch)))
                return kError;
            t_[pos] = n.ch;
            break;
        default:
            return kError;
        }
        return k(pos + 1);
    }

    static constexpr long kMaxSteps = 200000;
    std::string& t_;
    bool fill_;
    long steps_ = 0;
};

} // namespace

// The picture is not checked here; SyntaxOk tells whether it parses.
TPXPictureValidator::TPXPictureValidator(std::string_view picture, bool autoFill) : pic_(picture) {
    if (autoFill)
        options_ |= voFill;
}

bool TPXPictureValidator::SyntaxOk() const {
    std::vector<TPicSeq> alts;
    return TPicParser(pic_).Parse(alts);
}

TPXPictureValidator::TPicResult TPXPictureValidator::Picture(std::string& text, bool autoFill) {
    std::vector<TPicSeq> alts;
    if (!TPicParser(pic_).Parse(alts))
        return prSyntax;
    // Tested after the parse, so a bad picture gives prSyntax even for an empty text. Nothing is
    // filled into an empty text.
    if (text.empty())
        return prEmpty;
    TPicMatcher m(text, autoFill);
    const size_t size = text.size();
    const TMatch r = m.Alts(alts, 0, [&](size_t p) {
        // The size is read at this moment because filling may have lengthened the text since the
        // match began.
        if (p == text.size())
            return kComplete;
        return kError;
    });
    (void)size;
    switch (r) {
    case kComplete:
        return prComplete;
    case kIncomplete:
        return prIncomplete;
    default:
        return prError;
    }
}

// A text that is incomplete passes here but not in IsValid. The caller's text may come back
// changed.
bool TPXPictureValidator::IsValidInput(std::string& text, bool suppressFill) {
    const TPicResult r = Picture(text, HasOption(voFill) && !suppressFill);
    return r == prComplete || r == prIncomplete || r == prEmpty;
}

bool TPXPictureValidator::IsValid(const char* text) {
    std::string t = text ? text : "";
    // Filling is off, so a missing literal at the end counts as incomplete and is refused.
    const TPicResult r = Picture(t, false);
    return r == prComplete || r == prEmpty;
}

void TPXPictureValidator::Error(TWindow* owner) {
    ReportValidatorError(owner, "Input does not conform to picture:\n" + pic_);
}
