// Host paths and file helpers. Paths are host paths: '/' separates, the case of a path
// is never changed, and file-name extensions compare ignoring case.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace hostfs {

// Current working directory ("/" for the root), without a trailing '/' except for the root.
std::string CurrentDirectory();
// Makes the path the current directory; false when it cannot.
bool ChangeDirectory(const std::string& path);

bool FileExists(const std::string& path);      // a regular file (or a link to one)
bool DirectoryExists(const std::string& path); // a directory (or a link to one)
// Creates one directory level; false when it cannot (an existing directory is success).
bool MakeDirectory(const std::string& path);

// folder + one '/' + name; folder "" gives name alone.
std::string JoinPath(std::string_view folder, std::string_view name);
// The folder with exactly one trailing '/' ("" stays "").
std::string WithTrailingSlash(std::string_view folder);
// Up to and including the last '/' ("" when there is none).
std::string DirectoryPart(std::string_view path);
// After the last '/'.
std::string FileNamePart(std::string_view path);
// Extension of the file-name part without the dot ("" when none; a leading dot is no extension).
std::string ExtensionPart(std::string_view path);
// Replaces the extension of the file-name part, or adds one when there is none. The
// extension is given without its dot (a leading dot is ignored); "" removes it.
std::string ForceExtension(std::string_view path, std::string_view extension);
// Case-insensitive comparison of ASCII text (extensions, DOS names, INI keys).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// Whether name matches a mask where '*' stands for any run and '?' for one character.
bool MatchesWildcard(std::string_view name, std::string_view mask, bool ignoreCase);
// For names from the DOS world: the name as given when it exists in folder, else the
// first entry of folder whose name matches ignoring case; "" when none.
std::string FindIgnoringCase(const std::string& folder, const std::string& name);

// What a file's directory entry says: whether it is a regular file, its size and its
// modification time in nanoseconds since 1970.
struct TFileStamp {
    bool exists = false;
    int64_t size = 0;
    int64_t modifiedNs = 0;
};
TFileStamp FileStamp(const std::string& path);
// Whether both paths name the same existing file (the same device and inode).
bool SameFile(const std::string& a, const std::string& b);

// Full path of the running program (/proc/self/exe).
std::string ProgramPath();

// Reads a whole file; false (errno set) when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string& out);
// Writes data to a temporary file beside path, flushes it to disk and renames it over
// path, so that path holds either the old or the whole new content. On failure the
// temporary file is removed, path is untouched, errno is set and false is returned.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size);
inline bool WriteFileAtomically(const std::string& path, std::string_view data) {
    return WriteFileAtomically(path, data.data(), data.size());
}

// Creates a new empty file (mode 0600) in folder named prefix followed by six characters
// that make the name unique there; its path, or "" (errno set) when none can be made.
std::string CreateUniqueFile(const std::string& folder, std::string_view prefix);

// A folder only its owner can use: made (mode 0700) when missing, else accepted only as a
// real folder of the effective user with no access for group or others. False (errno set)
// otherwise.
bool EnsurePrivateFolder(const std::string& path);

// A file of the transfer code as a stream that is closed on exec. kCreateNew makes a new
// file for writing and fails when anything has the name, a symbolic link included, so
// nothing planted there can redirect the write. kUpdate opens an existing regular file for
// reading and writing, never through a link (EINVAL for anything but a regular file).
// Null (errno set) on failure.
enum class TOpenFor { kRead, kCreateNew, kUpdate };
std::FILE* OpenFile(const std::string& path, TOpenFor how);
// Sets the modification time of a stream's file (its buffered data written first).
bool SetStreamTime(std::FILE* file, int64_t unixSeconds);
// Cuts a stream's file to length bytes (its buffered data written first).
bool TruncateStream(std::FILE* file, int64_t length);
// Free bytes for an unprivileged user in the file system of a folder; -1 when unknown.
int64_t FreeBytes(const std::string& folder);

} // namespace hostfs
