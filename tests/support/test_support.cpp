/*
 * Makes and removes scratch folders, and switches the current directory for a scope.
 */
#include "tests/support/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TScratchDir::TScratchDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "zvtest-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("cannot create a scratch folder");
    // mkdtemp has put the real name in place of the X's.
    path_ = templ;
}

TScratchDir::~TScratchDir() {
    // With an error_code a failed removal does not throw from the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TInFolder::TInFolder(const std::string& folder) : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

TInFolder::~TInFolder() {
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
}
