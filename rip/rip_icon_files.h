// The emulation's icons as files: the ".icn" files of the icon folder the emulation names
// (the connection's) and then the global one, kept in the cache of 32, written whole, and
// the "Icon not found" box drawn in the raster face.
#pragma once
#include <memory>
#include <string>

#include "rip/rip_emulation.h"
#include "rip/rip_icons.h"

namespace rip {

class TRipIconFiles : public TRipIconStore {
public:
    // globalFolder is the settings' icon folder, searched after the connection's.
    TRipIconFiles(std::string globalFolder, TRipFontEngine& fonts);

    std::shared_ptr<const TRipImage> Load(const std::string& folder,
                                          const std::string& name) override;
    bool Save(const std::string& folder, const std::string& name, const TRipImage& image) override;
    // The box for the icon that last failed to load.
    void DrawNotFound(TRipCanvas& canvas, int x, int y) override;

private:
    std::string global_;
    TRipFontEngine& fonts_;
    TRipIconCache cache_{kRipIconCacheSize};
    std::string missing_;
};

} // namespace rip
