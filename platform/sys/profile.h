// Private profile (INI) files with the semantics the program relies on from Windows:
// section and key names compare ignoring case; values are trimmed of blanks and lose one
// pair of enclosing quotes; a null key writes/deletes a whole section; a null value deletes
// a key; a null key on read lists the section's keys; a null section on read lists the
// sections. Every write rewrites the file safely (temporary file and rename), keeping
// comments, blank lines and the order and spelling of everything it does not change.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

// Copies the value (or the default when absent) into buf, at most size-1 characters and a
// NUL, and returns their number. With key == nullptr, fills buf with the NUL-terminated key
// names of the section, ending with an extra NUL, and returns the bytes before that extra
// NUL; when the list does not fit it is cut to size-2 bytes followed by two NULs and
// size-2 is returned (size 1: one NUL). With section == nullptr, the same for the section names. A
// null buf or a size of 0 returns 0. file is a full path.
size_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                               char* buf, size_t size, const char* file);
// The value read as a decimal integer (leading digits, optional sign, held to the range
// of int); the default when the key is absent or does not start with a number.
int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file);
// Writes key=value in section (creating both as needed). key == nullptr deletes the
// section; value == nullptr deletes the key. False when the file cannot be read or
// written, or when the names or value cannot be stored (see TProfileText::Set).
bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file);

// C++ conveniences on the same files.
std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue = "");
std::vector<std::string> ProfileSectionKeys(const std::string& file, const std::string& section);

// The parsed form, shared by the functions above and usable for tests and fuzzing.
class TProfileText {
public:
    explicit TProfileText(std::string text = "");
    // nullptr when absent.
    const std::string* Find(const std::string& section, const std::string& key) const;
    std::vector<std::string> Keys(const std::string& section) const;
    std::vector<std::string> Sections() const;
    // False (and nothing changed) when the names or value cannot be stored as one line:
    // an empty key, a line break, '=' in a key, ']' in a section name, or a key that
    // would read as a section header or comment. A value with blank ends, or one that is
    // itself enclosed in quotes, is written in double quotes so that it reads back as given.
    bool Set(const std::string& section, const std::string& key, const std::string& value);
    void RemoveKey(const std::string& section, const std::string& key);
    void RemoveSection(const std::string& section);
    std::string Text() const;

private:
    struct Line {
        enum Kind { Other, Section, Key };
        std::string raw;   // the line as it stands in the file, without its line end
        std::string name;  // section headers: the section's name; key lines: the key
        std::string value; // key lines: the value as read (trimmed, unquoted)
        Kind kind = Other;
    };
    static Line Parse(std::string raw);
    // Index of the first header of the section, or npos; End: the line after its last.
    size_t FindSection(const std::string& section) const;
    size_t SectionEnd(size_t header) const;
    std::vector<Line> lines_;
};
