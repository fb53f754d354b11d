// FINDFIRST and FINDNEXT: a search lists its matches at once; the script's SEARCHREC keeps
// the search's number and the next entry in its reserved bytes.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

struct TFoundFile {
    std::string name;
    uint8_t attribute = 0;
    uint16_t time = 0; // DOS packed, local time
    uint16_t date = 0;
    int32_t size = 0;
};

// DOS attribute bits a search mask and an entry use.
enum : uint8_t {
    kAttrReadOnly = 0x01,
    kAttrHidden = 0x02,
    kAttrSystem = 0x04,
    kAttrDirectory = 0x10,
    kAttrArchive = 0x20,
};

// The entries of the pattern's folder whose names match its last part (DOS wildcards,
// case ignored), in name order. Directories and hidden entries (a leading dot) only when
// the mask asks for them; names longer than 12 characters never (SEARCHREC holds 8.3).
std::vector<TFoundFile> FindFiles(const std::string& hostPattern, uint8_t attributes);

class TFileSearches {
public:
    static constexpr size_t kKept = 16;
    // Keeps the matches; returns the search's number (never 0).
    uint32_t Add(std::vector<TFoundFile> found);
    // Null for a number no search kept has (an old or a made-up one).
    const std::vector<TFoundFile>* Find(uint32_t id) const;

private:
    std::deque<std::pair<uint32_t, std::vector<TFoundFile>>> searches_;
    uint32_t next_ = 1;
};
