/*
 * Checks the path helpers on plain strings and the file helpers on real files in scratch folders.
 * The path tests are tables of inputs and expected results that touch no disk. The file tests
 * centre on the atomic write: its content, permissions, behaviour through links, errno, and that
 * no temporary file stays behind after success or failure.
 */
#include "platform/sys/host_files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/scratch_dir.h"

using namespace hostfs;

namespace {

// Test files are made with the function under test, so a broken atomic write shows up in other
// tests as well.
void Touch(const std::string& path, const std::string& content = "x") {
    ASSERT_TRUE(WriteFileAtomically(path, content)) << path;
}

// Lists hidden names too, so a leftover temporary file would be seen whatever it is called. The
// order is the folder's own, which is why the callers expect a single entry.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* d = opendir(folder.c_str());
    // A folder that cannot be opened gives an empty list.
    while (dirent* e = d ? readdir(d) : nullptr)
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    if (d)
        closedir(d);
    return names;
}

} // namespace

TEST(Paths, Join) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/home/u", "zvwin.ini", "/home/u/zvwin.ini"},
        {"/home/u/", "zvwin.ini", "/home/u/zvwin.ini"},
        {"/home/u//", "/zvwin.ini", "/home/u/zvwin.ini"},
        {"/", "etc", "/etc"},
        {"", "zvwin.ini", "zvwin.ini"},
        {"rel", "a/b.txt", "rel/a/b.txt"},
    };
    // Extra slashes at the seam collapse to one, the root keeps its only slash, and an empty
    // folder adds none.
    for (const Case& c : cases)
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
}

TEST(Paths, TrailingSlash) {
    EXPECT_EQ(WithTrailingSlash(""), "");
    EXPECT_EQ(WithTrailingSlash("/"), "/");
    // Several slashes alone still mean the root and shrink to one.
    EXPECT_EQ(WithTrailingSlash("//"), "/");
    EXPECT_EQ(WithTrailingSlash("/a/b"), "/a/b/");
    EXPECT_EQ(WithTrailingSlash("/a/b///"), "/a/b/");
}

TEST(Paths, Parts) {
    struct Case {
        const char* path;
        const char* dir;
        const char* file;
        const char* ext;
    } cases[] = {
        {"/home/u/Capture.TXT", "/home/u/", "Capture.TXT", "TXT"},
        {"name", "", "name", ""},
        {"/home/u.d/name", "/home/u.d/", "name", ""},
        {"/home/u/.profile", "/home/u/", ".profile", ""},
        {"/home/u/archive.tar.gz", "/home/u/", "archive.tar.gz", "gz"},
        {"/home/u/", "/home/u/", "", ""},
        {"trail.", "", "trail.", ""},
    };
    // The directory part keeps its slash, so directory and file name together give the path again.
    // A dot counts only inside the file name and not as its first character: u.d/name and .profile
    // have no extension, and archive.tar.gz has just gz.
    for (const Case& c : cases) {
        EXPECT_EQ(DirectoryPart(c.path), c.dir) << c.path;
        EXPECT_EQ(FileNamePart(c.path), c.file) << c.path;
        EXPECT_EQ(ExtensionPart(c.path), c.ext) << c.path;
    }
}

TEST(Paths, ForceExtension) {
    struct Case {
        const char* path;
        const char* ext;
        const char* result;
    } cases[] = {
        {"/d/Script.SLC", "sls", "/d/Script.sls"}, {"/d/Script", "sls", "/d/Script.sls"},
        {"/d.x/Script", "sls", "/d.x/Script.sls"}, {"/d.x/a.b.c", "sls", "/d.x/a.b.sls"},
        {"/d/.hidden", "txt", "/d/.hidden.txt"},   {"/d/file.", "txt", "/d/file.txt"},
        {"file.log", ".txt", "file.txt"},          {"file.log", "", "file"},
    };
    // Only the last extension is replaced, so a.b.c becomes a.b.sls. The new one may come with or
    // without its dot, and a dot in a folder name or at the start of a hidden file is left alone.
    for (const Case& c : cases)
        EXPECT_EQ(ForceExtension(c.path, c.ext), c.result) << c.path << " " << c.ext;
}

TEST(Paths, EqualsIgnoringCaseIsAsciiOnly) {
    EXPECT_TRUE(EqualsIgnoringCase("ZVWIN.INI", "zvwin.ini"));
    EXPECT_FALSE(EqualsIgnoringCase("zvwin.ini", "zvwin.in"));
    // The two bytes are the capital and small e acute in 1252 and must stay different.
    EXPECT_FALSE(EqualsIgnoringCase("\xC9", "\xE9")); // no case folding beyond ASCII
    EXPECT_TRUE(EqualsIgnoringCase("", ""));
}

TEST(Files, FindIgnoringCase) {
    TScratchDir dir;
    Touch(dir.File("README.TXT"));
    Touch(dir.File("Mixed.Dat"));
    Touch(dir.File("mixed.dat"));
    EXPECT_EQ(FindIgnoringCase(dir.Path(), "README.TXT"), "README.TXT");
    EXPECT_EQ(FindIgnoringCase(dir.Path(), "readme.txt"), "README.TXT");
    EXPECT_EQ(FindIgnoringCase(dir.Path() + "/", "ReadMe.Txt"), "README.TXT");
    // The exact name wins over another spelling.
    EXPECT_EQ(FindIgnoringCase(dir.Path(), "mixed.dat"), "mixed.dat");
    // Neither spelling is exact and both fit. The folder lists its entries in no promised order,
    // yet one fixed answer is expected: Mixed.Dat, which sorts first by byte value.
    EXPECT_EQ(FindIgnoringCase(dir.Path(), "MIXED.DAT"), "Mixed.Dat");
    EXPECT_EQ(FindIgnoringCase(dir.Path(), "missing.txt"), "");
    // A missing folder gives the same empty answer as a missing file.
    EXPECT_EQ(FindIgnoringCase(dir.Path() + "/nofolder", "readme.txt"), "");
    EXPECT_EQ(FindIgnoringCase(dir.Path(), ""), "");
}

TEST(Files, DirectoriesAndCurrentDirectory) {
    TScratchDir dir;
    std::string sub = dir.File("sub");
    EXPECT_TRUE(MakeDirectory(sub));
    // Success means that the folder is there afterwards, not that this call made it.
    EXPECT_TRUE(MakeDirectory(sub)); // exists already
    EXPECT_TRUE(DirectoryExists(sub));
    EXPECT_FALSE(FileExists(sub));
    Touch(dir.File("f"));
    EXPECT_TRUE(FileExists(dir.File("f")));
    EXPECT_FALSE(MakeDirectory(dir.File("f"))); // a file is in the way
    EXPECT_FALSE(MakeDirectory(dir.File("no/such")));

    // The current directory is shared by the whole process, so it is noted here and restored
    // before the scratch folder goes away.
    std::string before = CurrentDirectory();
    ASSERT_TRUE(ChangeDirectory(sub));
    char real[4096];
    // The system reports the current directory with links resolved, so the expected path is
    // resolved as well, in case the scratch folder lies behind a link.
    ASSERT_NE(realpath(sub.c_str(), real), nullptr);
    EXPECT_EQ(CurrentDirectory(), real);
    EXPECT_FALSE(ChangeDirectory(dir.File("missing")));
    ASSERT_TRUE(ChangeDirectory(before));
}

TEST(Files, ProgramPathIsThisTest) {
    std::string path = ProgramPath();
    EXPECT_EQ(path.front(), '/');
    EXPECT_TRUE(FileExists(path));
    // The expected name is that of the built test program, so renaming the program means changing
    // this line.
    EXPECT_EQ(FileNamePart(path), "sys_host_files_test");
}

TEST(Files, AtomicWriteReplacesContent) {
    TScratchDir dir;
    std::string path = dir.File("zvwin.ini");
    std::string data;
    EXPECT_FALSE(ReadWholeFile(path, data));
    EXPECT_EQ(errno, ENOENT);

    ASSERT_TRUE(WriteFileAtomically(path, "first version\n"));
    ASSERT_TRUE(ReadWholeFile(path, data));
    EXPECT_EQ(data, "first version\n");
    // The mode is set by hand so that the later check can tell a kept mode from one given to a new
    // file.
    chmod(path.c_str(), 0640);

    // The size calls for more than a small buffer, and the zero byte shows that the content is
    // written and read by length.
    std::string big(200000, 'z');
    big[12345] = '\0';
    ASSERT_TRUE(WriteFileAtomically(path, big));
    ASSERT_TRUE(ReadWholeFile(path, data));
    EXPECT_EQ(data, big);
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the old file's permissions stay
    // The INI file is the only entry, so the temporary file was renamed or removed.
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"zvwin.ini"});

    ASSERT_TRUE(WriteFileAtomically(path, ""));
    ASSERT_TRUE(ReadWholeFile(path, data));
    EXPECT_EQ(data, "");
}

TEST(Files, AtomicWriteThroughLinkReplacesTarget) {
    TScratchDir dir;
    Touch(dir.File("real.ini"), "old");
    // The link's target is relative, so it must be resolved from the link's folder and not from
    // the current directory.
    ASSERT_EQ(symlink("real.ini", dir.File("link.ini").c_str()), 0);
    ASSERT_TRUE(WriteFileAtomically(dir.File("link.ini"), "new"));
    struct stat st {};
    // lstat looks at the link itself. A rename onto the link's name would have put a plain file
    // there and left real.ini old.
    ASSERT_EQ(lstat(dir.File("link.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    std::string data;
    ASSERT_TRUE(ReadWholeFile(dir.File("real.ini"), data));
    EXPECT_EQ(data, "new");
}

TEST(Files, AtomicWriteFailureLeavesNoTemporaryFile) {
    TScratchDir dir;
    // A non-empty folder in the way makes the rename fail even for root.
    std::string blocked = dir.File("blocked");
    ASSERT_TRUE(MakeDirectory(blocked));
    Touch(blocked + "/inside", "keep");
    // Clearing errno first shows that the value checked below was set by the failing call.
    errno = 0;
    EXPECT_FALSE(WriteFileAtomically(blocked, "new"));
    EXPECT_NE(errno, 0);
    EXPECT_TRUE(DirectoryExists(blocked));
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"blocked"});

    // Here the failure comes earlier, as there is no folder to hold a temporary file.
    EXPECT_FALSE(WriteFileAtomically(dir.File("no/such/folder.ini"), "x"));
    EXPECT_EQ(errno, ENOENT);
}

TEST(Files, AtomicWriteFailsInReadOnlyFolder) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    TScratchDir dir;
    std::string sub = dir.File("ro");
    ASSERT_TRUE(MakeDirectory(sub));
    std::string path = sub + "/zvwin.ini";
    Touch(path, "old");
    // The old file could still be written in place, but a folder without write permission takes no
    // new file and no rename, so the atomic write has to fail.
    ASSERT_EQ(chmod(sub.c_str(), 0555), 0);
    errno = 0;
    EXPECT_FALSE(WriteFileAtomically(path, "new"));
    EXPECT_EQ(errno, EACCES);
    // The permission is given back so that the scratch folder can be cleared. The old content must
    // still be whole and alone in the folder.
    chmod(sub.c_str(), 0755);
    std::string data;
    ASSERT_TRUE(ReadWholeFile(path, data));
    EXPECT_EQ(data, "old");
    EXPECT_EQ(Entries(sub), std::vector<std::string>{"zvwin.ini"});
}
