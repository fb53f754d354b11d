// One scratch folder per fuzzing process, removed at exit.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

// The first call names and creates the folder; later calls return that same path, whatever name
// they pass.
inline const std::filesystem::path& FuzzFolder(const char* name) {
    static const std::filesystem::path* folder = [name] {
        auto* f = new std::filesystem::path(
            std::filesystem::temp_directory_path() /
            (std::string("zv-fuzz-") + name + "-" + std::to_string(std::random_device{}())));
        std::filesystem::create_directories(*f);
        // The path object is never deleted, so this handler can still read it during exit.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(*folder, ec);
        });
        return f;
    }();
    return *folder;
}
