/*
 * Plays terminal sessions into a recorder and checks the script it writes. A session hands over
 * received text, typed text and ready-made commands; the recorder turns them into WAITFOR, SEND
 * and command lines, holding typed text back until Enter, a host line end, a command or Close
 * forces it out. The recorded sessions are compared line by line and also compiled, so an expected
 * line has to be valid script as well. Further cases cover texts too long for one line, write and
 * open failures, the file itself and the shared recorder pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/sys/host_files.h"
#include "terminal/quicklearn.h"
#include "tests/script/compiler_driver.h"
#include "tests/support/scratch_dir.h"

namespace {

using TField = TQuicklearn::EField;

// Only the LF is removed, so a CR at a line's end would stay and make a comparison fail.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Records a session into a fresh file and returns the script's lines.
struct TRecording {
    // Must stay ahead of path, whose initializer calls it: members are initialized in the order
    // they are declared.
    TScratchDir dir;
    std::string path = dir.File("learn.scr");
    // The raw script, kept after Run so that the caller can compile it.
    std::string text;

    // Closes the recorder before reading the file, because typed text without an Enter is written
    // only then. The checks are EXPECT since ASSERT cannot be used in a function that returns a
    // value.
    std::vector<std::string> Run(const std::function<void(TQuicklearn&)>& session) {
        TQuicklearn q(path);
        EXPECT_TRUE(q.IsOpen());
        session(q);
        EXPECT_TRUE(q.Close());
        EXPECT_FALSE(q.Failed());
        EXPECT_TRUE(hostfs::ReadWholeFile(path, text));
        return Lines(text);
    }
};

// The script compiles with the real compiler and no error.
void ExpectCompiles(const std::string& source) {
    const TCompileResult r = CompileText(source, false);
    ASSERT_TRUE(r.handle);
    EXPECT_EQ(r.error, 0) << r.record.message << " in line " << r.record.line << ": " << r.lineText
                          << "\n"
                          << source;
    EXPECT_TRUE(r.imageWritten);
}

// A quote inside a text is written as chr(34), so the quotes left in a line come in pairs. An odd
// count means that a long text was cut in the middle of a literal.
void ExpectWellFormed(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 255u) << l;
        EXPECT_EQ(std::count(l.begin(), l.end(), '"') % 2, 0) << l;
    }
}

struct TCase {
    const char* name;
    std::function<void(TQuicklearn&)> session;
    std::vector<std::string> lines;
};

TEST(Quicklearn, RecordedSessions) {
    const TCase cases[] = {
        {"prompt, name and Enter",
         [](TQuicklearn& q) {
             // Only the text after the last line end is waited for, so Welcome is left out.
             q.Received("Welcome\r\nName: ");
             q.Typed("bob\r");
         },
         {"WAITFOR \"Name: \"", "SEND \"bob\""}},
        {"prompt ended by CR LF",
         [](TQuicklearn& q) {
             // With the prompt's line already ended, the text before the CR LF is used and a short
             // DELAY follows the WAITFOR.
             q.Received("Ready.\r\n");
             q.Typed("go\r");
         },
         {"WAITFOR \"Ready.\"", "DELAY 0.1", "SEND \"go\""}},
        {"Enter on an empty line, twice with nothing received between",
         [](TQuicklearn& q) {
             q.Received("Press Enter");
             q.Typed("\r\r");
         },
         {"WAITFOR \"Press Enter\"", "SEND", "SEND"}},
        {"typed double quotes",
         [](TQuicklearn& q) {
             q.Received("> ");
             q.Typed("say \"hi\"\r");
         },
         {"WAITFOR \"> \"", "SEND \"say \"+chr(34)+\"hi\"+chr(34)"}},
        {"typed control characters and caret",
         [](TQuicklearn& q) { q.Typed("ab\x03\x1b[A^M\x7f\r"); },
         {"SEND \"ab\"+chr(3)+chr(27)+\"[A^|M\"+chr(127)"}},
        {"backspace removes typed characters",
         [](TQuicklearn& q) { q.Typed("bxb\b\bob\b\b\b\b\bbob\r"); },
         {"SEND \"bob\""}},
        {"a host CR ends a line the user did not end",
         [](TQuicklearn& q) {
             q.Received("Menu: ");
             q.Typed("y");
             // The echoed y is dropped with its finished line and the new WAITFOR holds only Next.
             // The semicolon in the SEND stands for the Enter that the user did not press.
             q.Received("y\r\nNext");
             q.Typed("q\r");
         },
         {"WAITFOR \"Menu: \"", "SEND \"y\";", "WAITFOR \"Next\"", "SEND \"q\""}},
        {"only the last 19 received characters",
         [](TQuicklearn& q) {
             q.Received("This is a very long prompt line: ");
             q.Typed("x\r");
         },
         {"WAITFOR \" long prompt line: \"", "SEND \"x\""}},
        {"received control characters, carets and quotes",
         [](TQuicklearn& q) {
             // WAITFOR keeps the caret as it is, while SEND writes it as ^| because a caret there
             // would start a control code.
             q.Received("\x1b[1mA^\"z:\x1b[0m ");
             q.Typed("x\r");
         },
         {"WAITFOR chr(27)+\"[1mA^\"+chr(34)+\"z:\"+chr(27)+\"[0m \"", "SEND \"x\""}},
        {"password and user ID placeholders",
         [](TQuicklearn& q) {
             q.Received("User: ");
             q.TypedField(TField::UserId, "Bob");
             q.Typed("Bob\r");
             q.Received("Bob\r\nPassword: ");
             q.Typed("id=");
             // TypedField announces the value and the Typed call after it delivers the same bytes,
             // which are replaced by the placeholder. The CR inside the value belongs to it and
             // does not end the SEND; only the one after the exclamation mark does.
             q.TypedField(TField::Password, "s3\rcret");
             q.Typed("s3\rcret");
             q.Typed("!\r");
         },
         {"WAITFOR \"User: \"", "SEND LASTCONNECTUSERID", "WAITFOR \"Password: \"",
          "SEND \"id=\"+LASTCONNECTPASSWORD+\"!\""}},
        {"a typed byte that differs from the field's value is recorded",
         [](TQuicklearn& q) {
             // The a matches the announced value, but X comes where b was due, so X is recorded as
             // ordinary text after the placeholder.
             q.TypedField(TField::Password, "ab");
             q.Typed("aX\r");
         },
         {"SEND LASTCONNECTPASSWORD+\"X\""}},
        {"the codes of the line writer",
         [](TQuicklearn& q) {
             // For %o zero gives OFF and other values, such as 3 below, give ON. %l takes a number
             // beyond 16 bits, and %% gives one percent sign.
             q.WriteLine("SPLITSCREEN %o", 0);
             q.WriteLine("XONXOFF %o", 3);
             q.WriteLine("DELAY %l", int32_t(-70000));
             q.WriteLine("MOUSECLICK %d, %d", 12, int16_t(-3));
             q.WriteLine("SETCOMM \"%s %d%c%d\"", "9600", 8, 'N', 1);
             q.WriteLine("MSGBOX \"100%% %x\"");
             q.WriteLine("EMULATION %s", "VT100");
             q.WriteLine("SYSTEM");
         },
         {"SPLITSCREEN OFF", "XONXOFF ON", "DELAY -70000", "MOUSECLICK 12, -3",
          "SETCOMM \"9600 8N1\"", "MSGBOX \"100% x\"", "EMULATION VT100", "SYSTEM"}},
        {"quoted names keep their case and carets",
         [](TQuicklearn& q) {
             // %q closes the literal around a quote or control byte and joins it on with chr().
             // Empty pieces beside such a byte are left out, but a wholly empty text still gives a
             // pair of quotes.
             q.WriteLine("CAPTURE \"%q\"", "/home/Ann/My \"Odd\" Cap^1.TXT");
             q.WriteLine("DEVICE \"%q\"", std::string("Modem\t2"));
             q.WriteLine("DOWNLOAD \"%q\", %s", "", "Zmodem");
             q.WriteLine("UPLOAD \"%q\", %s", "/Up/A.ZIP", "Xmodem1K");
             q.WriteLine("MSGBOX \"said %q.\"", "\"hi\"");
         },
         {"CAPTURE \"/home/Ann/My \"+chr(34)+\"Odd\"+chr(34)+\" Cap^1.TXT\"",
          "DEVICE \"Modem\"+chr(9)+\"2\"", "DOWNLOAD \"\", Zmodem",
          "UPLOAD \"/Up/A.ZIP\", Xmodem1K", "MSGBOX \"said \"+chr(34)+\"hi\"+chr(34)+\".\""}},
        {"the Zmodem start is waited for with its control byte",
         [](TQuicklearn& q) {
             // The literal is split because B00 are hex digits too and would otherwise be read as
             // part of the \x escape.
             q.WriteLine("WAITFOR \"%q\"", "\x18"
                                           "B00");
             q.WriteLine("DOWNLOAD \"\", Zmodem");
         },
         {"WAITFOR chr(24)+\"B00\"", "DOWNLOAD \"\", Zmodem"}},
        {"a command comes after what was typed before it",
         [](TQuicklearn& q) {
             q.Received("More? ");
             q.Typed("y");
             // The pending y has to be flushed ahead of the command, or the script would replay
             // the two in the wrong order.
             q.WriteLine("CLS");
             q.Typed("n\r");
         },
         {"WAITFOR \"More? \"", "SEND \"y\";", "CLS", "SEND \"n\""}},
        {"stopping writes what was typed without Enter",
         [](TQuicklearn& q) {
             q.Received("Key: ");
             q.Typed("k");
         },
         {"WAITFOR \"Key: \"", "SEND \"k\";"}},
        {"WAITFOR before a mouse click, not repeated",
         [](TQuicklearn& q) {
             q.Received("Click\r\n");
             // Uses up the received text, which is why the Enter typed later gets a SEND with no
             // WAITFOR before it.
             q.WriteWaitFor();
             q.WriteLine("MOUSECLICK %d, %d", 5, 6);
             q.Typed("\r");
         },
         {"WAITFOR \"Click\"", "DELAY 0.1", "MOUSECLICK 5, 6", "SEND"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new recording for each case gives it its own folder and file, so nothing carries over
        // from the case before.
        TRecording rec;
        const auto lines = rec.Run(c.session);
        EXPECT_EQ(lines, c.lines);
        ExpectCompiles(rec.text);
    }
}

TEST(Quicklearn, LongTypedTextIsSentInSeveralStatements) {
    // One typed line keeps at most 255 characters: of 300 typed, 255 are sent. Quotes and control
    // bytes grow when written, 120 quotes taking 7 characters each as chr(34) before the plus
    // signs, so even shorter input needs several statements.
    struct {
        const char* name;
        std::string typed;
        bool enter;
        std::string sent; // what the script sends
    } cases[] = {
        {"plain", std::string(300, 'a'), true, std::string(255, 'a')},
        {"quotes", std::string(120, '"') + "end", false, std::string(120, '"') + "end"},
        {"controls and carets",
         [] {
             std::string s;
             for (int i = 0; i < 255; ++i)
                 s += "^\x01\x1b\"\x7f"[i % 5];
             return s;
         }(),
         true, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty entry means that the script sends exactly what was typed.
        if (c.sent.empty())
            c.sent = c.typed;
        TRecording rec;
        const auto lines = rec.Run([&](TQuicklearn& q) {
            q.Typed(c.typed);
            if (c.enter)
                q.Typed("\r");
        });
        ASSERT_GT(lines.size(), 1u);
        ExpectWellFormed(lines);
        // Every statement but the last leaves out the line end; the last has it when the
        // user pressed Enter. Read back, the parts give the typed text.
        std::string sent;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string& l = lines[i];
            ASSERT_EQ(l.rfind("SEND ", 0), 0u) << l;
            const bool last = i + 1 == lines.size();
            // The semicolon is expected on each statement except a last one that was finished with
            // Enter.
            EXPECT_EQ(l.back() == ';', !last || !c.enter) << l;
            // Cuts off the leading SEND and its blank, and the semicolon if there is one, leaving
            // literals and chr() calls joined by plus signs.
            std::string expr = l.substr(5, l.size() - 5 - (l.back() == ';'));
            for (size_t p = 0; p < expr.size();) {
                if (expr[p] == '+') {
                    ++p;
                } else if (expr[p] == '"') {
                    const size_t close = expr.find('"', p + 1);
                    ASSERT_NE(close, std::string::npos) << l;
                    std::string part = expr.substr(p + 1, close - p - 1);
                    // Turns ^| back into a caret. Each literal is decoded alone, so a pair split
                    // between two statements would show up as a mismatch.
                    for (size_t k = 0; (k = part.find("^|", k)) != std::string::npos; ++k)
                        part.erase(k + 1, 1);
                    sent += part;
                    p = close + 1;
                } else {
                    ASSERT_EQ(expr.compare(p, 4, "chr("), 0) << l;
                    const size_t close = expr.find(')', p);
                    // For chr(34) the closing bracket is at p + 6, so two digits are taken from p
                    // + 4.
                    sent += char(std::stoi(expr.substr(p + 4, close - p - 4)));
                    p = close + 1;
                }
            }
        }
        EXPECT_EQ(sent, c.sent);
        ExpectCompiles(rec.text);
    }
}

TEST(Quicklearn, LongQuotedTextIsBuiltInAVariable) {
    // Grows past 600 characters, more than a 255-character line can hold, with quotes spread
    // through it so that the cuts also have to cope with chr(34) pieces.
    std::string name = "/home/Ann/";
    while (name.size() < 600)
        name += "Folder \"" + std::to_string(name.size()) + "\"/";
    name += "Cap.TXT";
    TRecording rec;
    const auto lines = rec.Run([&](TQuicklearn& q) {
        EXPECT_TRUE(q.WriteLine("CAPTURE \"%q\"", name));
        EXPECT_TRUE(q.WriteLine("UPLOAD \"%q\", %s", name, "Zmodem"));
        // Two long texts in one statement need two variables. QLTEXT1 is used again without a
        // second DIM, and QLTEXT2 is declared here for the first time.
        EXPECT_TRUE(q.WriteLine("NAME \"%q\" AS \"%q\"", name + "2", name));
        EXPECT_TRUE(q.WriteLine("CAPTURE \"%q\"", "short"));
    });
    ExpectWellFormed(lines);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "DIM QLTEXT1 AS STRING");
    EXPECT_EQ(lines[1].rfind("QLTEXT1 = \"/home/Ann/Folder \"+chr(34)+", 0), 0u) << lines[1];
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DIM QLTEXT1 AS STRING"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CAPTURE QLTEXT1"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "UPLOAD QLTEXT1, Zmodem"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "DIM QLTEXT2 AS STRING"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "NAME QLTEXT1 AS QLTEXT2"), 1);
    EXPECT_EQ(lines.back(), "CAPTURE \"short\"");
    // Each statement builds the text afresh: one plain assignment, then appends.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.rfind("QLTEXT1 = \"", 0) == 0; }),
              3);
    // Only a lower bound, so the exact places where the text is cut may change.
    EXPECT_GE(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.rfind("QLTEXT1 = QLTEXT1 + ", 0) == 0; }),
        4);
    ExpectCompiles(rec.text);
}

TEST(Quicklearn, LineThatCannotBeSplitIsRefused) {
    TRecording rec;
    const auto lines = rec.Run([](TQuicklearn& q) {
        // Unlike %q, a long %s is not moved into a variable. The line is refused as a whole,
        // leaves nothing in the file and does not mark the recording as failed, so CLS is still
        // accepted.
        EXPECT_FALSE(q.WriteLine("MSGBOX \"%s\"", std::string(300, 'x')));
        EXPECT_TRUE(q.WriteLine("CLS"));
    });
    EXPECT_EQ(lines, std::vector<std::string>{"CLS"});
}

TEST(Quicklearn, FailedWriteIsReported) {
    {
        // On Linux this device opens normally but fails each write with ENOSPC, which separates a
        // write error from an open error.
        TQuicklearn q("/dev/full");
        ASSERT_TRUE(q.IsOpen());
        EXPECT_FALSE(q.Failed());
        // The error has to show at this very call, so the line must reach the file at once and not
        // wait in a buffer until Close.
        EXPECT_FALSE(q.WriteLine("CAPTURE \"%q\"", "a.cap"));
        EXPECT_TRUE(q.Failed());
        EXPECT_EQ(q.ErrorNumber(), ENOSPC);
        // A failure sticks: later lines are refused, and Close reports it however often it is
        // called.
        EXPECT_FALSE(q.WriteLine("CLS"));
        EXPECT_FALSE(q.Close());
        EXPECT_FALSE(q.Close());
    }
    {
        // Typed text written only when the recording stops still fails the recording.
        TQuicklearn q("/dev/full");
        q.Received("Name: ");
        // Typed returns nothing, so the failed write can first be seen in the result of Close.
        q.Typed("bob");
        EXPECT_FALSE(q.Close());
        EXPECT_TRUE(q.Failed());
    }
    {
        TScratchDir dir;
        TQuicklearn q(dir.File("no/such/folder/x.scr"));
        EXPECT_FALSE(q.IsOpen());
        EXPECT_TRUE(q.Failed());
        EXPECT_EQ(q.ErrorNumber(), ENOENT);
        EXPECT_FALSE(q.WriteLine("CLS"));
        // Typing into a recorder that never opened must do no harm, since a session may go on
        // after the open failed.
        q.Typed("abc\r");
        EXPECT_FALSE(q.Close());
    }
}

TEST(Quicklearn, FileKeepsItsNameAndIsCloseOnExec) {
    TScratchDir dir;
    const std::string path = dir.File("Logon.SCR");
    // The temporary stream closes at the end of this statement, so the old text is in the file
    // before the recorder opens it.
    std::ofstream(path) << "old text\n";
    TQuicklearn q(path);
    ASSERT_TRUE(q.IsOpen());
    EXPECT_EQ(q.FileName(), path);
    bool found = false;
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        // Finds the recorder's descriptor by its link target. The error code overload matters
        // because an entry may be gone by the time it is read; that gives an empty path, which
        // does not match.
        if (std::filesystem::read_symlink(e.path(), ec) != path)
            continue;
        found = true;
        const int fd = std::stoi(e.path().filename().string());
        // With this flag set, a program started during a recording does not inherit the open
        // script file.
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    }
    EXPECT_TRUE(found);
    EXPECT_TRUE(q.Close());
    std::string text;
    ASSERT_TRUE(hostfs::ReadWholeFile(path, text));
    EXPECT_EQ(text, ""); // truncated
    EXPECT_TRUE(std::filesystem::exists(path));
}

// The function returns a reference to one shared owning pointer, so assigning starts a recorder
// and reset ends it. The pointer is emptied again while the scratch folder still exists, leaving
// no recorder behind for other tests.
TEST(Quicklearn, RecorderPointerIsEmptyUntilSet) {
    EXPECT_FALSE(QuicklearnRecorder());
    TScratchDir dir;
    QuicklearnRecorder() = std::make_unique<TQuicklearn>(dir.File("a.scr"));
    EXPECT_TRUE(QuicklearnRecorder()->IsOpen());
    QuicklearnRecorder().reset();
    EXPECT_FALSE(QuicklearnRecorder());
}

} // namespace
