// Outside bytes a script reads: a dialog block of an image through the template reader,
// and a disk file through a channel's lines, characters and records. Lines stay inside
// their buffer and end in a NUL; the reader takes a block or says what is wrong with it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "script/runtime/dialog_template.h"
#include "script/runtime/disk_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TScriptDialogTemplate tpl;
    std::string why;
    if (!ParseDialogTemplate(bytes, tpl, why) && why.empty())
        std::abort();
    if (size < 2)
        return 0;
    static const std::string path = "/tmp/fuzz_script_disk_files." + std::to_string(getpid());
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 2, 1, size - 2, f);
        std::fclose(f);
    }
    const int32_t mode = data[0] % 2 ? kModeInput : kModeBinary;
    TDiskFile file(path, mode, 1 + data[1] % 16);
    if (!file.IsOpen())
        return 0;
    char line[257];
    uint8_t record[16];
    for (int i = 0; i < 1000 && !file.IsEof(); ++i) {
        const int16_t lineSize = int16_t(1 + (i * 37 + data[1]) % 256);
        std::memset(line, 0x55, sizeof line);
        switch (i % 3) {
        case 0:
            file.ReadLine(line, lineSize);
            if (!std::memchr(line, 0, size_t(lineSize)) || line[lineSize] != 0x55)
                std::abort();
            break;
        case 1:
            file.ReadChar();
            break;
        default:
            file.ReadRecord(record);
            break;
        }
        file.Loc();
        file.Lof();
    }
    return 0;
}
