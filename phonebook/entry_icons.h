// Entry icons and fax-send records: the icon file NAME.ICD keeps a copy of each entry's
// icon image (so the views draw it without the source file) behind a cache of the icons
// drawn last; the fax file NAME.FAX keeps the fax-send records. Both are block files whose
// record id is the offset of its block.
#pragma once
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "app/block_file.h"
#include "app/icon_file.h"

// An icon as the views draw it; null when there is none.
using TIconHandle = std::shared_ptr<const TIconImage>;

// Where a relative ICONFILE is looked for after the start directory: the program's data
// folder (the program's own folder unless set).
std::string ProgramDataFolder();
void SetProgramDataFolder(std::string folder);
// The file an entry's ICONFILE names: an absolute path as it is; a relative one in the
// start directory, then in the data folder, each ignoring case. "" when none exists.
std::string ResolveIconFile(const std::string& name);

// Icon extraction. A New Executable gives icon group n; any other file is read as an
// icon file (n ignored). Empty or null on any open, read or format failure, and for what
// is not a plain file of at most kMaxIconSourceSize bytes.
inline constexpr int64_t kMaxIconSourceSize = 64 << 20;
std::string IconImageFromFile(const std::string& path, int n);
TIconHandle IconFromFile(const std::string& path, int n);
TIconHandle IconFromImage(const std::string& image);

// One cache slot.
struct TIconNode {
    int32_t id = -1; // -1: unused
    TIconHandle icon;
};

// The icons drawn last, most recent first.
class TIconCache {
public:
    explicit TIconCache(size_t nodes);
    // The cached icon of id (its node moved to the front), or null.
    TIconHandle Find(int32_t id);
    // Reuses the last node for id and moves it to the front.
    void Insert(int32_t id, TIconHandle icon);
    // Marks the node of id unused, leaving it where it is.
    void Remove(int32_t id);

private:
    std::list<TIconNode> nodes_;
};

class TIconDatabase : public TBlockFile {
public:
    static constexpr uint16_t kGranularity = 512;
    static constexpr size_t kCacheNodes = 100;
    static constexpr int32_t kMaxImage = 1 << 20;

    // defaultIcon is what GetIcon gives for an id that does not load.
    TIconDatabase(std::string fileName, TIconHandle defaultIcon);

    // The id of a new record holding the image; -1 when it cannot be stored.
    int32_t AddImage(const std::string& image);
    // The stored image of id; empty when id is no valid block or cannot be read.
    std::string LoadImage(int32_t id);
    // The icon of the stored image, no cache; null when it does not load.
    TIconHandle LoadIcon(int32_t id);
    // Through the cache; the default icon (not cached) when loading fails.
    TIconHandle GetIcon(int32_t id);
    void DeleteIcon(int32_t id);
    const TIconHandle& DefaultIcon() const { return default_; }

private:
    TIconCache cache_{kCacheNodes};
    TIconHandle default_;
};

#pragma pack(push, 1)
// The Windows 3.1 font description the fax text is set in.
struct TFaxFont {
    int16_t height;
    int16_t width;
    int16_t escapement;
    int16_t orientation;
    int16_t weight;
    uint8_t italic;
    uint8_t underline;
    uint8_t strikeOut;
    uint8_t charSet;
    uint8_t outPrecision;
    uint8_t clipPrecision;
    uint8_t quality;
    uint8_t pitchAndFamily;
    char faceName[32];
};

// The data of a fax to send; also the dialer's fax job.
struct TFaxSendRecordBase {
    char to[21];
    char from[21];
    char subject[21];
    char document[80];
    int16_t fine;
    int16_t cover;
    char coverFile[80];
    char rasterFile[80]; // the temporary rasterised file; empty until rasterised
    TFaxFont font;
};
#pragma pack(pop)

struct TFaxSendRecord : TFaxSendRecordBase {
    TFaxSendRecord(); // empty texts, the default font
};

static_assert(sizeof(TFaxFont) == 50);
static_assert(sizeof(TFaxSendRecord) == 357);
static_assert(offsetof(TFaxSendRecord, document) == 63);
static_assert(offsetof(TFaxSendRecord, fine) == 143);
static_assert(offsetof(TFaxSendRecord, cover) == 145);
static_assert(offsetof(TFaxSendRecord, coverFile) == 147);
static_assert(offsetof(TFaxSendRecord, rasterFile) == 227);
static_assert(offsetof(TFaxSendRecord, font) == 307);

// The private folder of rasterised fax files: "zvfax-" and the user's id in the temporary
// folder, owner-only, made when missing; "" when it is missing and cannot be made, or is not
// the user's alone.
std::string FaxSpoolFolder();
// A new empty file "FAX" + six characters in the spool folder whose name fits a record's
// rasterised-file field; "" when none can be made.
std::string NewSpooledFaxFile();
// Whether a record's rasterised-file name is a file of the spool folder: a name pointing
// anywhere else is neither sent nor deleted.
bool IsSpooledFaxFile(const std::string& path);

class TFaxDatabase : public TBlockFile {
public:
    static constexpr uint16_t kGranularity = 357;
    explicit TFaxDatabase(std::string fileName);

    // The id of a new record; -1 when it cannot be stored.
    int32_t Add(const TFaxSendRecord& record);
    // 1 when id is a valid block and was read (texts ended within their fields), else 0.
    int Read(TFaxSendRecord& record, int32_t id);
    int Write(const TFaxSendRecord& record, int32_t id);
    int Delete(int32_t id);
};
