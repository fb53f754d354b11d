// Talking to a modem during quick configuration: commands in the wizard's caret notation,
// the "is a modem there" probe, and the collection of its replies. Every wait is counted in
// day ticks and ends after its time, whatever the line does.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TAbstractPort;

// A pause that keeps the program responsive (the dialog kit's DelayWithMessages).
using TCaretPause = void (*)(uint32_t milliseconds);

inline constexpr uint32_t kCaretPauseMs = 600;
inline constexpr int32_t kProbeTicks = 12;       // for the command to go, then for a reply
inline constexpr int32_t kReplyFirstTicks = 2;   // after a command, before reading
inline constexpr int32_t kReplyQuietTicks = 18;  // a quiet line this long ends the replies
inline constexpr int32_t kReplyLimitTicks = 182; // a chattering line ends them after this
inline constexpr size_t kReplyLineLength = 79;

// Sends the text: "^^" is a caret, a caret and a tilde a pause of 600 ms, "^" and a letter
// or a character from "@" to "_" that control character (upper-cased minus 64); any other
// caret is sent as it is. A byte that finds the transmit queue full is dropped.
void SendCaretString(TAbstractPort& port, std::string_view text, TCaretPause pause);

// Polls the port for the number of ticks; stops early when done() says so. True when it
// stopped early.
bool PollTicks(TAbstractPort& port, int32_t ticks, const std::function<bool()>& done);

// Sends "AT^M" and waits up to 12 ticks for it to go out and 12 more for any reply.
bool ProbeModem(TAbstractPort& port);

// Reads the replies to a command just sent: CR ends a line (empty lines are not passed on),
// LF is dropped, a line holds at most 79 bytes. Ends when the line has been quiet for 18
// ticks, and at the latest after kReplyLimitTicks, so a line that never stops talking
// cannot hold the wizard.
void CollectModemReplies(TAbstractPort& port, const std::function<void(const std::string&)>& line,
                         int32_t limitTicks = kReplyLimitTicks);
