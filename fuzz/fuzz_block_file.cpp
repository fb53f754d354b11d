// Block file and keyed record file: arbitrary bytes opened as either. A file that opens
// must survive a walk of all its blocks, reading every record, and a few changes, each of
// which leaves a file whose structure still checks.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fuzzer/FuzzedDataProvider.h>
#include <random>
#include <string>
#include <vector>

#include "app/block_file.h"
#include "app/simple_database.h"
#include "platform/sys/file_stream.h"

namespace {

void Check(bool ok) {
    if (!ok)
        abort();
}

// One file per process, removed at exit (kept alive past the static destructors).
const std::string& ScratchFile() {
    static const std::string* path = [] {
        std::string name = "zv-fuzz-block-" + std::to_string(std::random_device{}());
        auto* full = new std::string((std::filesystem::temp_directory_path() / name).string());
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove(ScratchFile(), ec);
        });
        return full;
    }();
    return *path;
}

void WriteFile(const std::string& bytes) {
    std::FILE* f = hostfs::OpenStream(ScratchFile(), "wb");
    Check(f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size());
    Check(std::fclose(f) == 0);
}

// Reads every allocated block whole and checks its size.
std::vector<int32_t> Walk(TBlockFile& file) {
    std::vector<int32_t> blocks;
    Check(file.CheckStructure(&blocks));
    std::vector<uint8_t> buffer;
    for (int32_t offset : blocks) {
        int32_t size = file.BlockSize(offset);
        Check(size > 0);
        buffer.resize(size_t(size));
        Check(file.ReadBlock(offset, buffer.data(), size));
        Check(!file.ReadBlockAt(offset, buffer.data(), 1, size));
    }
    return blocks;
}

void ChangeBlocks(TBlockFile& file, FuzzedDataProvider& in) {
    std::vector<int32_t> blocks = Walk(file);
    for (int step = 0; step < 8 && in.remaining_bytes() > 0; ++step) {
        int32_t size = in.ConsumeIntegralInRange<int32_t>(1, 20000);
        int32_t pick =
            blocks.empty() ? 0 : blocks[in.ConsumeIntegralInRange<size_t>(0, blocks.size() - 1)];
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 0:
            Check(file.Allocate(size) != 0);
            break;
        case 1:
            if (pick)
                Check(file.Free(pick));
            break;
        case 2:
            if (pick) {
                // The content survives the move.
                int32_t old = file.BlockSize(pick);
                std::vector<uint8_t> before(static_cast<size_t>(old)), after(before.size());
                Check(file.ReadBlock(pick, before.data(), old));
                int32_t moved = file.Resize(pick, size);
                Check(moved != 0 && file.BlockSize(moved) >= size);
                Check(file.ReadBlock(moved, after.data(), old) && after == before);
            }
            break;
        default:
            if (pick) {
                std::vector<uint8_t> data(size_t(file.BlockSize(pick)), uint8_t(step));
                Check(file.WriteBlock(pick, data.data(), int32_t(data.size())));
            }
            break;
        }
        blocks = Walk(file);
    }
}

void ChangeRecords(TAbsSimpleDatabase& db, FuzzedDataProvider& in) {
    std::vector<uint8_t> buffer;
    for (int i = 0; i < db.Count(); ++i) {
        int32_t size = db.RecordSize(db.KeyAt(i));
        Check(size > 0);
        buffer.resize(size_t(size));
        Check(db.Read(db.KeyAt(i), buffer.data(), size));
    }
    for (int step = 0; step < 8 && in.remaining_bytes() > 0; ++step) {
        uint8_t key[2] = {in.ConsumeIntegral<uint8_t>(), in.ConsumeIntegral<uint8_t>()};
        int32_t size = in.ConsumeIntegralInRange<int32_t>(1, 15000);
        int position;
        bool present = db.Find(key, position);
        bool sized; // the record now has room for size bytes
        if (in.ConsumeBool()) {
            sized = db.Insert(key, size);
            Check(sized != present);
            present = true;
        } else {
            sized = db.Resize(key, size);
            Check(sized == present);
        }
        Check(db.Find(key, position) == present);
        Check(!sized || db.RecordSize(key) >= size);
        Check(db.CheckStructure());
        for (int i = 1; i < db.Count(); ++i)
            Check(std::memcmp(db.KeyAt(i - 1), db.KeyAt(i), 2) < 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    static const uint16_t kUnits[] = {16, 20, 256, 357, 512};
    uint16_t unit = kUnits[in.ConsumeIntegralInRange<size_t>(0, 4)];
    std::string bytes = in.ConsumeRandomLengthString(8192);

    // As a block file, with the user header size the file names.
    uint16_t user = bytes.size() >= 16 ? uint16_t(uint8_t(bytes[12]) | uint8_t(bytes[13]) << 8) : 0;
    WriteFile(bytes);
    {
        TBlockFile file(ScratchFile(), unit, user);
        if (file.Open())
            ChangeBlocks(file, in);
    }

    // As a database with 2-byte keys.
    WriteFile(bytes);
    TAbsSimpleDatabase db(ScratchFile(), unit, 2);
    if (db.Open())
        ChangeRecords(db, in);
    return 0;
}
