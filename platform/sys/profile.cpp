#include "platform/sys/profile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "platform/sys/host_files.h"

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsQuote(char c) {
    return c == '"' || c == '\'';
}

bool EnclosedInQuotes(std::string_view s) {
    return s.size() >= 2 && IsQuote(s.front()) && s.front() == s.back();
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// The value as written so that reading it gives it back: quoted when its ends are blank
// or when it is itself enclosed in quotes.
std::string StoredValue(const std::string& value) {
    if (!value.empty() &&
        (IsBlank(value.front()) || IsBlank(value.back()) || EnclosedInQuotes(value)))
        return '"' + value + '"';
    return value;
}

// A missing file reads as empty; false when the file exists but cannot be read.
bool LoadProfile(const char* file, TProfileText& out) {
    std::string text;
    if (!hostfs::ReadWholeFile(file, text)) {
        if (errno != ENOENT)
            return false;
        text.clear();
    }
    out = TProfileText(std::move(text));
    return true;
}

// Fills buf with NUL-terminated names and a final NUL, cut to fit as the window system did.
size_t CopyNameList(const std::vector<std::string>& names, char* buf, size_t size) {
    std::string list;
    for (const std::string& n : names) {
        if (n.empty() || n.find('\0') != std::string::npos)
            continue; // cannot be told apart from the list's end
        list += n;
        list += '\0';
    }
    if (list.empty()) {
        buf[0] = '\0';
        if (size > 1)
            buf[1] = '\0'; // an empty list still ends with two NULs
        return 0;
    }
    if (list.size() + 1 <= size) {
        std::memcpy(buf, list.data(), list.size());
        buf[list.size()] = '\0';
        return list.size();
    }
    if (size < 2) {
        buf[0] = '\0';
        return 0;
    }
    std::memcpy(buf, list.data(), size - 2);
    buf[size - 2] = '\0';
    buf[size - 1] = '\0';
    return size - 2;
}

} // namespace

TProfileText::TProfileText(std::string text) {
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string raw = text.substr(pos, end - pos);
        while (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        lines_.push_back(Parse(std::move(raw)));
        pos = end + 1;
    }
}

TProfileText::Line TProfileText::Parse(std::string raw) {
    Line line;
    std::string_view t = Trim(raw);
    if (t.empty() || t.front() == ';') {
        // blank or comment
    } else if (t.front() == '[') {
        size_t close = t.find(']');
        line.kind = Line::Section;
        line.name =
            Trim(t.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    } else {
        size_t eq = t.find('=');
        std::string_view key = Trim(t.substr(0, eq));
        if (!key.empty()) {
            line.kind = Line::Key;
            line.name = key;
            if (eq != std::string_view::npos) {
                std::string_view value = Trim(t.substr(eq + 1));
                if (EnclosedInQuotes(value))
                    value = value.substr(1, value.size() - 2);
                line.value = value;
            }
        }
    }
    line.raw = std::move(raw);
    return line;
}

size_t TProfileText::FindSection(const std::string& sectionIn) const {
    std::string_view section = Trim(sectionIn);
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && hostfs::EqualsIgnoringCase(lines_[i].name, section))
            return i;
    return std::string::npos;
}

size_t TProfileText::SectionEnd(size_t header) const {
    size_t i = header + 1;
    while (i < lines_.size() && lines_[i].kind != Line::Section)
        ++i;
    return i;
}

const std::string* TProfileText::Find(const std::string& section, const std::string& keyIn) const {
    std::string_view key = Trim(keyIn);
    size_t h = FindSection(section);
    if (h == std::string::npos)
        return nullptr;
    for (size_t i = h + 1, end = SectionEnd(h); i < end; ++i)
        if (lines_[i].kind == Line::Key && hostfs::EqualsIgnoringCase(lines_[i].name, key))
            return &lines_[i].value;
    return nullptr;
}

std::vector<std::string> TProfileText::Keys(const std::string& section) const {
    std::vector<std::string> keys;
    size_t h = FindSection(section);
    if (h == std::string::npos)
        return keys;
    for (size_t i = h + 1, end = SectionEnd(h); i < end; ++i)
        if (lines_[i].kind == Line::Key && Find(section, lines_[i].name) == &lines_[i].value)
            keys.push_back(lines_[i].name);
    return keys;
}

std::vector<std::string> TProfileText::Sections() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && FindSection(lines_[i].name) == i)
            names.push_back(lines_[i].name);
    return names;
}

bool TProfileText::Set(const std::string& sectionIn, const std::string& keyIn,
                       const std::string& value) {
    std::string section(Trim(sectionIn));
    std::string key(Trim(keyIn));
    if (HasLineBreak(section) || section.find(']') != std::string::npos)
        return false;
    if (key.empty() || HasLineBreak(key) || key.find('=') != std::string::npos ||
        key.front() == '[' || key.front() == ';')
        return false;
    if (HasLineBreak(value))
        return false;

    size_t h = FindSection(section);
    if (h == std::string::npos) {
        if (!lines_.empty() && !Trim(lines_.back().raw).empty())
            lines_.push_back(Parse(""));
        lines_.push_back(Parse("[" + section + "]"));
        lines_.push_back(Parse(key + "=" + StoredValue(value)));
        return true;
    }
    size_t end = SectionEnd(h);
    size_t insertAt = h + 1;
    for (size_t i = h + 1; i < end; ++i) {
        if (lines_[i].kind != Line::Key)
            continue;
        if (hostfs::EqualsIgnoringCase(lines_[i].name, key)) {
            // The key keeps the spelling it has in the file.
            lines_[i] = Parse(lines_[i].name + "=" + StoredValue(value));
            return true;
        }
        insertAt = i + 1;
    }
    lines_.insert(lines_.begin() + ptrdiff_t(insertAt), Parse(key + "=" + StoredValue(value)));
    return true;
}

void TProfileText::RemoveKey(const std::string& section, const std::string& keyIn) {
    std::string key(Trim(keyIn));
    size_t h = FindSection(section);
    if (h == std::string::npos)
        return;
    // Every copy goes, so that a duplicate further down cannot come to light.
    size_t end = SectionEnd(h);
    for (size_t i = end; i-- > h + 1;)
        if (lines_[i].kind == Line::Key && hostfs::EqualsIgnoringCase(lines_[i].name, key))
            lines_.erase(lines_.begin() + ptrdiff_t(i));
}

void TProfileText::RemoveSection(const std::string& section) {
    for (size_t h = FindSection(section); h != std::string::npos; h = FindSection(section))
        lines_.erase(lines_.begin() + ptrdiff_t(h), lines_.begin() + ptrdiff_t(SectionEnd(h)));
}

std::string TProfileText::Text() const {
    std::string text;
    for (const Line& line : lines_) {
        text += line.raw;
        text += '\n';
    }
    return text;
}

size_t GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                               char* buf, size_t size, const char* file) {
    if (!buf || size == 0)
        return 0;
    TProfileText profile;
    if (file)
        LoadProfile(file, profile);
    if (!section)
        return CopyNameList(profile.Sections(), buf, size);
    if (!key)
        return CopyNameList(profile.Keys(section), buf, size);
    const std::string* found = profile.Find(section, key);
    std::string_view value =
        found ? std::string_view(*found) : std::string_view(defaultValue ? defaultValue : "");
    value = value.substr(0, std::min(value.size(), size - 1));
    std::memcpy(buf, value.data(), value.size());
    buf[value.size()] = '\0';
    return value.size();
}

int GetPrivateProfileInt(const char* section, const char* key, int defaultValue, const char* file) {
    if (!section || !key || !file)
        return defaultValue;
    TProfileText profile;
    if (!LoadProfile(file, profile))
        return defaultValue;
    const std::string* value = profile.Find(section, key);
    if (!value)
        return defaultValue;
    std::string_view s = *value;
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || s.front() < '0' || s.front() > '9')
        return defaultValue;
    long long n = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            break;
        n = std::min(n * 10 + (c - '0'), (long long)INT_MAX + 1);
    }
    if (negative)
        n = -n;
    return int(std::clamp(n, (long long)INT_MIN, (long long)INT_MAX));
}

bool WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* file) {
    if (!section || !file) {
        errno = EINVAL;
        return false;
    }
    std::string before;
    bool existed = hostfs::ReadWholeFile(file, before);
    if (!existed && errno != ENOENT)
        return false;
    TProfileText profile(before);
    if (!key) {
        profile.RemoveSection(section);
    } else if (!value) {
        profile.RemoveKey(section, key);
    } else if (!profile.Set(section, key, value)) {
        errno = EINVAL;
        return false;
    }
    std::string after = profile.Text();
    if (after == TProfileText(before).Text() && (existed || after.empty()))
        return true; // nothing to change
    return hostfs::WriteFileAtomically(file, after);
}

std::string ReadProfileString(const std::string& file, const std::string& section,
                              const std::string& key, const std::string& defaultValue) {
    TProfileText profile;
    if (!LoadProfile(file.c_str(), profile))
        return defaultValue;
    const std::string* value = profile.Find(section, key);
    return value ? *value : defaultValue;
}

std::vector<std::string> ProfileSectionKeys(const std::string& file, const std::string& section) {
    TProfileText profile;
    LoadProfile(file.c_str(), profile);
    return profile.Keys(section);
}
