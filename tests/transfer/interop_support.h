// What the tests against the standard Unix transfer programs share: the peers' presence,
// random files, a record of the transfer events and a fixture with the two folders.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/transfer_status.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer/pty_link.h"
#include "transfer/abstract_protocol.h"

// The recorded events (gEvents, Record), RandomBytes and the folders (TPeerFolders) are
// pty_link's.

inline bool HavePeers() {
    return std::filesystem::exists("/usr/bin/sx") && std::filesystem::exists("/usr/bin/rx") &&
           std::filesystem::exists("/usr/bin/sb") && std::filesystem::exists("/usr/bin/rb");
}

// 2021-06-15 12:34:56 UTC: eleven octal digits.
inline constexpr int64_t kFileTime = 1623760496;

inline void SetTime(const std::string& path, int64_t t) {
    ASSERT_TRUE(SetFileUnixTime(path, t));
}

struct TBatchFile {
    std::string name;
    std::string data;
};

inline void WriteBatch(const std::string& folder, const std::vector<TBatchFile>& files) {
    for (const TBatchFile& f : files) {
        WriteFile(folder + "/" + f.name, f.data);
        SetTime(folder + "/" + f.name, kFileTime + int64_t(f.data.size() % 7));
    }
}

inline void ExpectBatch(const std::string& folder, const std::vector<TBatchFile>& files) {
    for (const TBatchFile& f : files) {
        std::string path = folder + "/" + f.name;
        ASSERT_TRUE(std::filesystem::exists(path)) << f.name;
        EXPECT_EQ(std::filesystem::file_size(path), f.data.size()) << f.name;
        EXPECT_TRUE(ReadFile(path) == f.data) << f.name;
        EXPECT_EQ(GetFileUnixTime(path), kFileTime + int64_t(f.data.size() % 7)) << f.name;
    }
}

class InteropTest : public ::testing::Test, protected TPeerFolders {
protected:
    void SetUp() override {
        if (!HavePeers())
            GTEST_SKIP() << "lrzsz is not installed";
    }
};
