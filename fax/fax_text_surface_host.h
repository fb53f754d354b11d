// The rasteriser's text surface on the window layer's 1-bit memory image.
#pragma once
#include "fax/fax_text_surface.h"

namespace fax {

class THostTextSurfaces : public TFaxTextSurfaceFactory {
public:
    std::unique_ptr<TFaxTextSurface> Create(const TFaxFontSpec& font) override;
};

} // namespace fax
