/*
 * Runs a fax session with a modem that negotiates by itself, by sending +F commands and reading
 * the lines it reports. Nearly every step ends in WaitFinal, which hands "+F" lines to
 * ParseResponse until a final result comes; the negotiated values and the page status thus reach
 * the shared fields as a side effect of waiting. Page data is moved by the base class, and
 * received pages are brought into one bit order before they are handed on.
 */
#include "fax/class2_fax.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "ports/abstract_port.h"

namespace fax {
namespace {

// EOLs (eleven or more 0 bits, then a 1) in the page read in one bit order.
int CountEols(std::span<const uint8_t> page, bool lsbFirst) {
    int eols = 0;
    // The run of zeros carries over byte borders, as EOLs need not be aligned. The bytes 0x00 0x80
    // hold one EOL least significant bit first (15 zeros, then a 1) but none the other way, where
    // only 8 zeros come before the 1.
    int zeros = 0;
    for (uint8_t byte : page) {
        for (int i = 0; i < 8; ++i) {
            const int bit = lsbFirst ? (byte >> i) & 1 : (byte >> (7 - i)) & 1;
            if (bit) {
                if (zeros >= 11)
                    ++eols;
                zeros = 0;
            } else {
                ++zeros;
            }
        }
    }
    return eols;
}

// A decimal number at the start of text (blanks before it skipped); false for none.
bool NumberAt(std::string_view text, int& value) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // Text after the digits is accepted, so "12abc" gives 12. A number too large for an int counts
    // as none.
    auto [end, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    return ec == std::errc() && end != text.data() + i;
}

} // namespace

bool PageEolsLsbFirst(std::span<const uint8_t> page) {
    return CountEols(page, true) > CountEols(page, false);
}

// 0x01 becomes 0x80 and 0x12 becomes 0x48; a second call restores the data.
void ReverseBits(std::span<uint8_t> data) {
    for (uint8_t& b : data) {
        uint8_t r = 0;
        for (int i = 0; i < 8; ++i)
            if (b & (1 << i))
                r |= uint8_t(0x80 >> i);
        b = r;
    }
}

TClass2Fax::TClass2Fax(TAbstractPort& port, int32_t maxSpeed, bool fine, std::string_view localId,
                       bool softwareFlow)
    : TAbstractFax(port, maxSpeed, fine, localId, softwareFlow) {
    modemClass_ = 2;
}

void TClass2Fax::ParseResponse(std::string_view line) {
    // The tag: the three letters right before the first colon (+FDCS: DCS, +FET: FET).
    const size_t colon = line.find(':');
    // The shortest form is "+FET:", with the colon at 4. The check also keeps colon - 3 from
    // running below the start of the line.
    if (line.substr(0, 2) != "+F" || colon == std::string_view::npos || colon < 4)
        return;
    const std::string_view tag = line.substr(colon - 3, 3);
    if (!std::all_of(tag.begin(), tag.end(), [](char c) { return std::isalpha(uint8_t(c)); }))
        return;
    const std::string_view rest = line.substr(colon + 1);
    if (tag == "DIS" || tag == "DCS") {
        int field = 0;
        size_t start = 0;
        for (;;) {
            const size_t comma = rest.find(',', start);
            const std::string_view text = rest.substr(start, comma - start);
            int value;
            // Counted before the text is parsed, so that an empty field still holds its place. In
            // "1,3,0,2,0,0,0,5" field 1 is the resolution, field 2 the speed index and field 8 the
            // scan time.
            ++field;
            if (NumberAt(text, value)) {
                // Values outside their tables are ignored.
                if (field == 1 && (value == 0 || value == 1)) {
                    // Resolution and speed can only be reduced by what the modem reports.
                    fine_ = fine_ && value == 1;
                    if (tag == "DCS")
                        resolution_ = value == 1 ? kFineResolution : kNormalResolution;
                } else if (field == 2 && value >= 0 && value < kSpeedCount) {
                    speedIndex_ = std::min(speedIndex_, value);
                    ShowSpeed();
                } else if (field == 8 && value >= 0 && value <= 7) {
                    scanTime_ = value;
                }
            }
            if (comma == std::string_view::npos)
                break;
            start = comma + 1;
        }
    } else if (tag == "CSI" || tag == "TSI") {
        remoteId_.clear();
        const size_t open = rest.find('"');
        if (open != std::string_view::npos) {
            // Without a closing quote the subtraction yields a huge count, and the minimum then
            // limits the text to kRemoteIdLength.
            const size_t close = rest.find('"', open + 1);
            remoteId_ =
                std::string(rest.substr(open + 1, std::min(close - open - 1, kRemoteIdLength)));
        }
        ShowRemoteId();
    } else if (tag == "FET" || tag == "PTS" || tag == "HNG") {
        int value;
        if (NumberAt(rest, value))
            (tag == "FET" ? fet_ : tag == "PTS" ? pts_ : hangup_) = value;
    }
}

// The time limit applies to each line, so a series of reports may take longer in total. A line
// holding just 0xFF is skipped; any line not handled here, such as ERROR, ends the wait as a
// failure.
bool TClass2Fax::WaitFinal(int seconds) {
    std::string line;
    for (;;) {
        if (!ReadLine(line, seconds))
            return false;
        if (line == "OK" || line == "CONNECT")
            return true;
        if (line.size() > 2 && line.compare(0, 2, "+F") == 0) {
            ParseResponse(line);
            continue;
        }
        if (line == "\xFF")
            continue;
        return false;
    }
}

std::string TClass2Fax::LocalIdCommand() const {
    return "AT+FLID=\"" + localId_ + "\"\r";
}

bool TClass2Fax::InitSend() {
    ResetModem();
    if (!SendCommand("AT+FCLASS=2\r", TModemResult::kOk, 3))
        return false;
    if (!SendString(LocalIdCommand()) || !WaitFinal())
        return false;
    std::string dis = "AT+FDIS=0,0,0,0,0,0,0,0\r";
    // Positions 8 and 10 are the first two digits of the command, so fine at index 3 sends
    // AT+FDIS=1,3,0 and so on. Changing the text before them moves these positions.
    dis[8] = fine_ ? '1' : '0';
    dis[10] = char('0' + speedIndex_);
    return SendString(dis) && WaitFinal();
}

bool TClass2Fax::BeginSend() {
    return WaitFinal();
}

int TClass2Fax::SendPage(TRasterFaxReader& file) {
    if (!SendString("AT+FDT\r") || !WaitFinal())
        return kPageError;
    return SendPageData(file);
}

// The result of the page data has to be taken before the command is sent, with flow control
// switched off in between.
bool TClass2Fax::EndPage(const char* command) {
    if (!WaitFinal(20 + PageLineSeconds())) {
        SetDataFlow(false);
        return false;
    }
    if (!SetDataFlow(false))
        return false;
    // Cleared so that the status of an earlier page cannot pass for this page's if the modem
    // reports none.
    pts_ = -1;
    return SendString(command) && WaitFinal();
}

bool TClass2Fax::EndPageMore() {
    return EndPage("AT+FET=0\r");
}

bool TClass2Fax::EndPageLast() {
    // The last page counts only when the receiver took it (MCF or RTP).
    return EndPage("AT+FET=2\r") && (pts_ == 1 || pts_ == 3);
}

void TClass2Fax::AbortSend() {
    WaitFinal();
    SetDataFlow(false);
    if (SendString("AT+FK\r"))
        WaitFinal();
}

// The reports requested here arrive later, while BeginReceive and ReceivePage wait.
bool TClass2Fax::InitAnswer() {
    ResetModem();
    return SendString("AT+FCLASS=2\r") && WaitResponse(TModemResult::kOk, 5) &&
           SendString(LocalIdCommand()) && WaitResponse(TModemResult::kOk, 5) &&
           SendString("AT+FCR=1;+FBOR=1;+FDCC=1\r") && WaitResponse(TModemResult::kOk, 5);
}

bool TClass2Fax::BeginReceive() {
    return WaitFinal();
}

bool TClass2Fax::ReceivePage(std::vector<uint8_t>& page) {
    page.clear();
    bool connected = false;
    for (int tries = 0; tries < 3 && !connected; ++tries)
        connected = SendString("AT+FDR\r") && WaitFinal();
    // The modem holds the page data back after CONNECT until it gets this byte, DC2.
    if (!connected || !SendByte(0x12))
        return false;
    bool whole = ReceivePageData(page);
    // Asked for the reversed order; kept least significant bit first unless the modem
    // already delivers it so.
    if (!PageEolsLsbFirst(page))
        ReverseBits(page);
    return whole;
}

// Returns 0 when another page follows, 1 when none does and 3 when no final result came; fet_ was
// filled in during the wait.
int TClass2Fax::PostPageStatus() {
    if (!WaitFinal())
        return 3;
    return fet_ == 0 ? 0 : 1;
}

bool TClass2Fax::EndReceive() {
    return SendString("AT+FDR\r") && WaitFinal();
}

} // namespace fax
