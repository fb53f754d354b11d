// Arbitrary RIPscrip host commands and buttons: buttons made from the input are clicked
// and typed at, and the last piece is expanded and sent as a click and on its own, as a
// display text, as a define command and as a pick list. No crash, no hang, no sanitizer
// report; the dialogs answer from the input and then cancel.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_folder.h"
#include "tests/rip/fake_field_host.h"

using namespace rip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        SetStartDir(FuzzFolder("rip_host_command").string());
        return true;
    }();
    (void)ready;
    if (size < 8)
        return 0;
    TFakeFieldHost host;
    TRipButtonStyle style;
    style.flags = uint16_t(data[0] | data[1] << 8);
    style.flags2 = data[2];
    style.group = int16_t(data[3] % 36);
    style.bevel = int16_t(data[4] % 8);
    style.width = int16_t(data[5] % 64);
    style.height = int16_t(data[6] % 64);
    style.orientation = int16_t(data[7] % 5);
    host.answers = {"a", "", std::string(80, 'z')};
    host.picks = {data[4] % 4, -1, 30};
    host.connection = data[5] & 1 ? "A" : "";
    host.icons["I.ICN"] = TRipImage{3, 2, std::vector<uint8_t>(6, 5)};
    std::string_view rest(reinterpret_cast<const char*>(data + 8), size - 8);

    // Pieces separated by NUL: buttons, then the command.
    int x = 0;
    while (true) {
        const size_t cut = rest.find('\0');
        if (cut == std::string_view::npos)
            break;
        host.fields.Style() = style;
        host.fields.AddButton(x, x, x + 40, x + 20, uint8_t(x), uint16_t(x & 3),
                              rest.substr(0, cut));
        style.flags ^= uint16_t(0x4000 | (x & 0x1FF));
        style.flags2 ^= 1;
        rest.remove_prefix(cut + 1);
        x = (x + 45) % 600;
    }
    const std::string command(rest);
    for (int i = 0; i < 8 && !host.fields.Regions().empty(); ++i) {
        const TRipBox box = host.fields.Regions()[size_t(i) % host.fields.Regions().size()]->box;
        host.fields.MouseClick(box.x0, box.y0);
        host.fields.HotKey(uint8_t(command.empty() ? 'a' : command[size_t(i) % command.size()]));
        if (host.fields.Press(box.x0, box.y0)) {
            host.fields.Drag(639, 349);
            host.fields.Drag(box.x0, box.y0);
            host.fields.Release(box.x0, box.y0);
        }
    }
    SendHostCommand(host.fields, nullptr, command, 0, TRipSendCause::User);
    SendHostCommand(host.fields, nullptr, command, 1, TRipSendCause::Automatic);
    const std::string shown = ExpandTextVariables(host.fields, command);
    FuzzCheck(shown.size() <= command.size() + 64 * command.size());
    RunRipDefineCommand(host.fields, data[6] & 7, command);
    const size_t open = command.find("((");
    if (open != std::string::npos) {
        const TRipPickList list = ParsePickList(command, open);
        FuzzCheck(list.labels.size() == list.values.size() && list.end <= command.size());
    }
    FuzzCheck(!host.held);
    return 0;
}
