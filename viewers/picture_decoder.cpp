/*
 * Picks the decoder from the name alone, before any data is read, so a misnamed file is noticed
 * only when it is fed.
 */
#include "viewers/picture_decoder.h"

#include "platform/sys/host_files.h"
#include "viewers/bmp_decoder.h"
#include "viewers/gif_decoder.h"

std::unique_ptr<TAbstractDecoder> MakePictureDecoder(const std::string& fileName,
                                                     TDecoderOutput& output) {
    if (hostfs::EqualsIgnoringCase(hostfs::ExtensionPart(fileName), "bmp"))
        return std::make_unique<TBmpDecoder>(output);
    return std::make_unique<TGifDecoder>(output);
}
