// The RIPscrip host faces on the window layer's text masks.
#pragma once
#include "rip/rip_fonts.h"

namespace rip {

class TRipUiHostFaces final : public TRipHostFaces {
public:
    TRipTextMask Render(const TRipFaceRequest& face, std::string_view text) override;
    TRipExtent Extent(const TRipFaceRequest& face, std::string_view text) override;
};

} // namespace rip
