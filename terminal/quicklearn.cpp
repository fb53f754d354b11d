#include "terminal/quicklearn.h"

#include <algorithm>
#include <cerrno>

#include "platform/sys/file_stream.h"

namespace {

// The compiler refuses longer lines.
constexpr size_t kMaxLine = 255;
constexpr size_t kMaxTyped = 255;
constexpr uint16_t kRingSize = 20;

const char* const kFieldFunctions[] = {"LASTCONNECTPASSWORD", "LASTCONNECTUSERID"};

bool IsLineBreak(uint8_t c) {
    return c == 0 || c == '\n' || c == '\r';
}

} // namespace

TQuicklearn::TQuicklearn(const std::string& fileName) : fileName_(fileName) {
    file_ = hostfs::OpenStream(fileName_, "w");
    if (!file_) {
        failed_ = true;
        errorNumber_ = errno;
    }
}

TQuicklearn::~TQuicklearn() {
    Close();
}

bool TQuicklearn::Close() {
    if (file_) {
        if (!typed_.empty())
            Flush(false);
        if (std::fclose(file_) != 0 && !failed_) {
            failed_ = true;
            errorNumber_ = errno;
        }
        file_ = nullptr;
        closed_ = true;
    }
    return closed_ && !failed_;
}

void TQuicklearn::AddChar(TAtoms& atoms, uint8_t c, bool caretEscape) {
    if (c == '"' || c < 0x20 || c == 0x7F)
        atoms.push_back({false, "chr(" + std::to_string(c) + ")"});
    else if (caretEscape && c == '^')
        atoms.push_back({true, "^|"});
    else
        atoms.push_back({true, std::string(1, char(c))});
}

std::string TQuicklearn::Expression(const TAtoms& atoms) {
    if (atoms.empty())
        return "\"\"";
    std::string out;
    bool inQuotes = false;
    for (size_t i = 0; i < atoms.size(); ++i) {
        const TAtom& a = atoms[i];
        if (inQuotes && !a.quoted) {
            out += '"';
            inQuotes = false;
        }
        if (i > 0 && !inQuotes)
            out += '+';
        if (a.quoted && !inQuotes) {
            out += '"';
            inQuotes = true;
        }
        out += a.text;
    }
    if (inQuotes)
        out += '"';
    return out;
}

size_t TQuicklearn::ExpressionLength(const TAtoms& atoms) {
    return Expression(atoms).size();
}

std::vector<std::string> TQuicklearn::LayOut(const TAtoms& atoms, const std::string& first,
                                             const std::string& next, const std::string& more,
                                             const std::string& last) {
    std::vector<std::string> lines;
    size_t i = 0;
    do {
        const std::string& prefix = lines.empty() ? first : next;
        size_t length = 0, j = i;
        for (; j < atoms.size(); ++j) {
            const TAtom& a = atoms[j];
            const bool joined = j > i && a.quoted && atoms[j - 1].quoted;
            const size_t add = a.text.size() + (joined ? 0 : (a.quoted ? 2 : 0) + (j > i));
            const size_t suffix = (j + 1 == atoms.size() ? last : more).size();
            if (j > i && prefix.size() + length + add + suffix > kMaxLine)
                break;
            length += add;
        }
        const TAtoms part(atoms.begin() + long(i), atoms.begin() + long(j));
        lines.push_back(prefix + Expression(part) + (j == atoms.size() ? last : more));
        i = j;
    } while (i < atoms.size());
    return lines;
}

bool TQuicklearn::WriteLines(const std::vector<std::string>& lines) {
    if (!file_ || failed_)
        return false;
    for (const std::string& line : lines) {
        if (std::fputs(line.c_str(), file_) < 0 || std::fputc('\n', file_) == EOF) {
            failed_ = true;
            errorNumber_ = errno;
            return false;
        }
    }
    // Each statement reaches the file at once, so a full disk is known while recording.
    if (std::fflush(file_) != 0) {
        failed_ = true;
        errorNumber_ = errno;
        return false;
    }
    return true;
}

bool TQuicklearn::WriteStatement(const char* format, const TQuicklearnArg* args, size_t count) {
    // What the user typed before this command comes before it in the script.
    if (file_ && !typed_.empty())
        Flush(false);
    return WriteLineArgs(format, args, count);
}

bool TQuicklearn::WriteLineArgs(const char* format, const TQuicklearnArg* args, size_t count) {
    if (!file_ || failed_ || !format)
        return false;
    struct TPiece {
        std::string text; // the text of the line, or the variable an expression went into
        TAtoms atoms;
        bool expression = false;
    };
    std::vector<TPiece> pieces(1);
    size_t used = 0;
    const TQuicklearnArg none(0);
    auto next = [&]() -> const TQuicklearnArg& { return used < count ? args[used++] : none; };
    for (const char* f = format; *f; ++f) {
        if (f[0] == '"' && f[1] == '%' && f[2] == 'q' && f[3] == '"') {
            TPiece piece;
            piece.expression = true;
            for (char c : next().Text())
                AddChar(piece.atoms, uint8_t(c), false);
            pieces.push_back(std::move(piece));
            pieces.emplace_back();
            f += 3;
            continue;
        }
        std::string& out = pieces.back().text;
        if (*f != '%') {
            out += *f;
            continue;
        }
        if (!*++f)
            break;
        switch (*f) {
        case 'c':
            out += char(uint8_t(next().Number()));
            break;
        case 'd':
            out += std::to_string(int16_t(next().Number()));
            break;
        case 'l':
            out += std::to_string(int32_t(next().Number()));
            break;
        case 'o':
            out += next().Number() ? "ON" : "OFF";
            break;
        case 's':
            out += next().Text();
            break;
        case 'q':
            for (char c : next().Text()) {
                TAtoms one;
                AddChar(one, uint8_t(c), false);
                out += one[0].quoted ? one[0].text : "\"+" + one[0].text + "+\"";
            }
            break;
        default:
            out += *f;
        }
    }

    auto lineLength = [&] {
        size_t n = 0;
        for (const TPiece& p : pieces)
            n += p.expression ? ExpressionLength(p.atoms) : p.text.size();
        return n;
    };
    // Too long: the longest quoted texts are built up in variables first, one per place.
    std::vector<std::string> lines;
    std::vector<std::string> declaring;
    std::vector<size_t> order;
    std::vector<std::string> names(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].expression) {
            order.push_back(i);
            names[i] = "QLTEXT" + std::to_string(order.size());
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return ExpressionLength(pieces[a].atoms) > ExpressionLength(pieces[b].atoms);
    });
    for (size_t k = 0; k < order.size() && lineLength() > kMaxLine; ++k) {
        TPiece& p = pieces[order[k]];
        const std::string& name = names[order[k]];
        if (!declared_.count(name)) {
            lines.push_back("DIM " + name + " AS STRING");
            declaring.push_back(name);
        }
        for (std::string& l : LayOut(p.atoms, name + " = ", name + " = " + name + " + ", "", ""))
            lines.push_back(std::move(l));
        p.expression = false;
        p.text = name;
    }
    if (lineLength() > kMaxLine)
        return false;
    std::string line;
    for (const TPiece& p : pieces)
        line += p.expression ? Expression(p.atoms) : p.text;
    lines.push_back(std::move(line));
    if (!WriteLines(lines))
        return false;
    declared_.insert(declaring.begin(), declaring.end());
    return true;
}

void TQuicklearn::ReceivedChar(uint8_t c) {
    if (typed_.empty()) {
        ring_[ringPos_] = c;
        ringPos_ = uint16_t((ringPos_ + 1) % kRingSize);
        receivedSinceWaitFor_ = true;
    } else if (c == '\r') {
        Flush(false);
    }
}

void TQuicklearn::Received(std::string_view bytes) {
    for (char c : bytes)
        ReceivedChar(uint8_t(c));
}

void TQuicklearn::TypedChar(uint8_t c) {
    if (!fieldBytes_.empty()) {
        if (uint8_t(fieldBytes_[0]) == c) {
            fieldBytes_.erase(0, 1);
            return;
        }
        fieldBytes_.clear();
    }
    if (c == '\r') {
        Flush(true);
    } else if (c == '\b') {
        if (!typed_.empty())
            typed_.pop_back();
    } else if (typed_.size() < kMaxTyped) {
        typed_.push_back(c);
    }
}

void TQuicklearn::Typed(std::string_view bytes) {
    for (char c : bytes)
        TypedChar(uint8_t(c));
}

void TQuicklearn::TypedField(EField field, std::string_view sentBytes) {
    if (typed_.size() < kMaxTyped)
        typed_.push_back(int16_t(-1 - int(field)));
    fieldBytes_.assign(sentBytes);
}

void TQuicklearn::Flush(bool endedByUser) {
    WriteWaitFor();
    if (typed_.empty()) {
        WriteLines({"SEND"});
    } else {
        TAtoms atoms;
        for (int16_t t : typed_) {
            if (t < 0)
                atoms.push_back({false, kFieldFunctions[-1 - t]});
            else
                AddChar(atoms, uint8_t(t), true); // SEND expands caret notation
        }
        WriteLines(LayOut(atoms, "SEND ", "SEND ", ";", endedByUser ? "" : ";"));
    }
    typed_.clear();
    fieldBytes_.clear();
}

void TQuicklearn::WriteWaitFor() {
    // Nothing new arrived: the host will not show that text again.
    if (!receivedSinceWaitFor_)
        return;
    receivedSinceWaitFor_ = false;
    std::string text;
    bool afterBreak = false;
    for (uint16_t i = 1; i < kRingSize; ++i) {
        const uint8_t c = ring_[(ringPos_ + i) % kRingSize];
        if (IsLineBreak(c)) {
            afterBreak = true;
        } else {
            if (afterBreak)
                text.clear();
            afterBreak = false;
            text += char(c);
        }
    }
    if (text.empty())
        return;
    const TQuicklearnArg arg(text);
    if (WriteLineArgs("WAITFOR \"%q\"", &arg, 1) && afterBreak)
        WriteLines({"DELAY 0.1"});
}

std::unique_ptr<TQuicklearn>& QuicklearnRecorder() {
    static std::unique_ptr<TQuicklearn> recorder;
    return recorder;
}
