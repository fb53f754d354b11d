// TScratchDir: a fresh folder under the system's temporary folder, removed with everything in
// it. TInFolder: the current directory is the folder while it lives, then what it was.
#pragma once
#include <string>

class TScratchDir {
public:
    TScratchDir();
    ~TScratchDir();
    TScratchDir(const TScratchDir&) = delete;
    TScratchDir& operator=(const TScratchDir&) = delete;
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

class TInFolder {
public:
    explicit TInFolder(const std::string& folder);
    ~TInFolder();
    TInFolder(const TInFolder&) = delete;
    TInFolder& operator=(const TInFolder&) = delete;

private:
    std::string saved_;
};
