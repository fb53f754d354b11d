// Helpers of the storage tests: a file's bytes, and a limit on how far files may grow so
// that a write fails as on a full disk.
#pragma once
#include "tests/support/file_size_limit.h"
#include <csignal>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "app/block_file.h"
#include "platform/sys/host_files.h"

inline std::string Bytes(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(hostfs::ReadWholeFile(path, bytes));
    return bytes;
}

inline void SetBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline int32_t Get32(const std::string& bytes, int32_t at) {
    return storage_le::Get32(reinterpret_cast<const uint8_t*>(bytes.data()) + at);
}

inline void Patch32(std::string& bytes, int32_t at, int32_t value) {
    storage_le::Put32(reinterpret_cast<uint8_t*>(bytes.data()) + at, value);
}

inline void Patch16(std::string& bytes, int32_t at, uint16_t value) {
    storage_le::Put16(reinterpret_cast<uint8_t*>(bytes.data()) + at, value);
}

// Bytes that differ from block to block.
inline std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i)
        data[i] = uint8_t(seed + i * 7 + (i >> 8));
    return data;
}
