/*
 * Turns icon files into images that can be stored and drawn, and keeps those images and the
 * fax-send records in block files. A name goes through ResolveIconFile to a path,
 * IconImageFromFile takes the raw bytes, AddImage stores them under an id, and LoadImage with
 * IconFromImage brings them back as a shared handle. GetIcon puts a least-recently-used cache in
 * front of that path; LoadIcon goes round it. No block is touched for an id of 0 or less.
 */
#include "phonebook/entry_icons.h"

#include <cstring>

#include "app/settings.h"
#include "platform/sys/data_folder.h"
#include "platform/sys/host_files.h"

namespace {

// Kept inside a function so the string is built at the first call, even one made by another static
// initialiser.
std::string& DataFolderOverride() {
    static std::string folder;
    return folder;
}

// The name in folder, ignoring case; "" when there is none.
std::string FindIn(const std::string& folder, const std::string& name) {
    const std::string dir = hostfs::DirectoryPart(name);
    // The case-blind search covers the file name; in icons/A.ICO the part icons goes into the
    // folder path as written.
    const std::string found =
        hostfs::FindIgnoringCase(hostfs::JoinPath(folder, dir), hostfs::FileNamePart(name));
    if (found.empty())
        return {};
    const std::string path = hostfs::JoinPath(hostfs::JoinPath(folder, dir), found);
    return hostfs::FileExists(path) ? path : std::string();
}

} // namespace

std::string ProgramDataFolder() {
    if (!DataFolderOverride().empty())
        return DataFolderOverride();
    return hostfs::DataFolder();
}

void SetProgramDataFolder(std::string folder) {
    DataFolderOverride() = std::move(folder);
}

std::string ResolveIconFile(const std::string& name) {
    if (name.empty())
        return {};
    if (name[0] == '/')
        return hostfs::FileExists(name) ? name : std::string();
    const std::string start = StartDir().empty() ? hostfs::CurrentDirectory() : StartDir();
    std::string path = FindIn(start, name);
    if (path.empty())
        path = FindIn(ProgramDataFolder(), name);
    return path;
}

std::string IconImageFromFile(const std::string& path, int n) {
    // Icon files and icon libraries are small; a plain file of any size is not read whole.
    const hostfs::TFileStamp stamp = hostfs::FileStamp(path);
    std::string data;
    // The stamp is tested before the read, so an oversized file is never loaded; the limit is 64
    // << 20, or 67,108,864 bytes.
    if (!stamp.exists || stamp.size > kMaxIconSourceSize || !hostfs::ReadWholeFile(path, data))
        return {};
    TIconExeFile exe(path.c_str());
    // Once the file opens as an executable it is not tried as an icon file. The range test comes
    // before the cast, since 65536 would become 0 and give the wrong group.
    if (exe.OpenBytes(data))
        return n >= 0 && n <= 0xFFFF ? exe.GetIconImage(uint16_t(n)) : std::string();
    return IcoImageBytes(data);
}

TIconHandle IconFromImage(const std::string& image) {
    TIconImage icon = DecodeIconImage(image);
    if (icon.IsNull())
        return nullptr;
    return std::make_shared<const TIconImage>(std::move(icon));
}

TIconHandle IconFromFile(const std::string& path, int n) {
    return IconFromImage(IconImageFromFile(path, n));
}

// All nodes exist from the start with id -1; the other methods move or refill them and never
// change their number.
TIconCache::TIconCache(size_t nodes) : nodes_(nodes) {}

TIconHandle TIconCache::Find(int32_t id) {
    // Unused nodes carry -1, so a search for it would match one of them.
    if (id == -1)
        return nullptr;
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        if (it->id == id) {
            nodes_.splice(nodes_.begin(), nodes_, it);
            return nodes_.front().icon;
        }
    }
    return nullptr;
}

// Does not look for id among the nodes, so call it after Find has missed, as GetIcon does;
// otherwise two nodes could hold one id. The node taken is the last one, so its icon leaves the
// cache.
void TIconCache::Insert(int32_t id, TIconHandle icon) {
    if (nodes_.empty())
        return;
    nodes_.splice(nodes_.begin(), nodes_, std::prev(nodes_.end()));
    nodes_.front().id = id;
    nodes_.front().icon = std::move(icon);
}

void TIconCache::Remove(int32_t id) {
    for (TIconNode& node : nodes_) {
        if (node.id == id) {
            node.id = -1;
            node.icon.reset();
        }
    }
}

TIconDatabase::TIconDatabase(std::string fileName, TIconHandle defaultIcon)
    : TBlockFile(std::move(fileName), kGranularity, 0), default_(std::move(defaultIcon)) {}

int32_t TIconDatabase::AddImage(const std::string& image) {
    if (image.empty() || image.size() > size_t(kMaxImage))
        return -1;
    const int32_t id = Allocate(int32_t(image.size()));
    if (id == 0)
        return -1;
    if (!WriteBlock(id, image.data(), int32_t(image.size()))) {
        // Give the block back, or its space would stay taken with no id pointing at it.
        Free(id);
        return -1;
    }
    return id;
}

std::string TIconDatabase::LoadImage(int32_t id) {
    const int32_t size = id > 0 ? BlockSize(id) : 0;
    if (size <= 0 || size > kMaxImage)
        return {};
    std::string image(size_t(size), '\0');
    if (!ReadBlock(id, image.data(), size))
        return {};
    // The block is rounded up to the file's unit; the image says how long it is.
    image.resize(IconImageSize(image));
    return image;
}

TIconHandle TIconDatabase::LoadIcon(int32_t id) {
    return IconFromImage(LoadImage(id));
}

TIconHandle TIconDatabase::GetIcon(int32_t id) {
    if (TIconHandle cached = cache_.Find(id))
        return cached;
    TIconHandle icon = LoadIcon(id);
    // Returning before the Insert means a record that fails to load pushes out no good icon and is
    // tried again at the next call.
    if (!icon)
        return default_;
    cache_.Insert(id, icon);
    return icon;
}

void TIconDatabase::DeleteIcon(int32_t id) {
    if (id > 0)
        Free(id);
    // An id is a block offset, and a later image may get the same one; a node left behind would
    // then show the old icon.
    cache_.Remove(id);
}

TFaxSendRecord::TFaxSendRecord() {
    // Clears the plain base as raw bytes. The 8 characters of Terminal copied below come without a
    // terminator and rely on this zero fill.
    std::memset(static_cast<TFaxSendRecordBase*>(this), 0, sizeof(TFaxSendRecordBase));
    font.height = -12;
    font.width = 8;
    font.weight = 400;
    font.charSet = 255;
    font.pitchAndFamily = 1;
    std::memcpy(font.faceName, "Terminal", 8);
}

TFaxDatabase::TFaxDatabase(std::string fileName)
    : TBlockFile(std::move(fileName), kGranularity, 0) {}

int32_t TFaxDatabase::Add(const TFaxSendRecord& record) {
    const int32_t id = Allocate(int32_t(sizeof(TFaxSendRecordBase)));
    if (id == 0)
        return -1;
    if (!Write(record, id)) {
        Free(id);
        return -1;
    }
    return id;
}

int TFaxDatabase::Read(TFaxSendRecord& record, int32_t id) {
    if (id <= 0 || BlockSize(id) < int32_t(sizeof(TFaxSendRecordBase)))
        return 0;
    // Read into a local first, so a failed read leaves the caller's record as it was.
    TFaxSendRecord read;
    if (!ReadBlock(id, static_cast<TFaxSendRecordBase*>(&read),
                   int32_t(sizeof(TFaxSendRecordBase))))
        return 0;
    // Texts from the file end within their fields.
    read.to[sizeof read.to - 1] = read.from[sizeof read.from - 1] = '\0';
    read.subject[sizeof read.subject - 1] = read.document[sizeof read.document - 1] = '\0';
    read.coverFile[sizeof read.coverFile - 1] = read.rasterFile[sizeof read.rasterFile - 1] = '\0';
    read.font.faceName[sizeof read.font.faceName - 1] = '\0';
    record = read;
    return 1;
}

int TFaxDatabase::Write(const TFaxSendRecord& record, int32_t id) {
    return id > 0 && WriteBlock(id, static_cast<const TFaxSendRecordBase*>(&record),
                                int32_t(sizeof(TFaxSendRecordBase)));
}

int TFaxDatabase::Delete(int32_t id) {
    return id > 0 && Free(id);
}
