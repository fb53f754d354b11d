/*
 * Serves the RIP fonts' requests for host faces by converting the face and text for the window
 * layer, then its answer back. Drawing and measuring share both conversions, so they work from the
 * same face and characters.
 */
#include "rip/rip_ui_host_faces.h"

#include "platform/sys/codepage.h"
#include "platform/ui/host_face_text.h"

namespace rip {

namespace {

ui::THostFaceSpec Spec(const TRipFaceRequest& face) {
    return {face.face, face.height, face.weight, face.italic};
}

// The request tells how to read the bytes: 0x82 is an e with acute accent in code page 437 but a
// low quotation mark in Windows-1252.
std::string Utf8(const TRipFaceRequest& face, std::string_view text) {
    return face.oem ? Cp437ToUtf8(text) : AnsiToUtf8(text);
}

} // namespace

TRipTextMask TRipUiHostFaces::Render(const TRipFaceRequest& face, std::string_view text) {
    ui::THostTextMask mask = ui::RenderHostFaceText(Spec(face), Utf8(face, text));
    return {mask.width, mask.height, std::move(mask.bits)};
}

TRipExtent TRipUiHostFaces::Extent(const TRipFaceRequest& face, std::string_view text) {
    const ui::THostTextExtent extent = ui::MeasureHostFaceText(Spec(face), Utf8(face, text));
    return {extent.width, extent.height};
}

} // namespace rip
