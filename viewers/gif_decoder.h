// GIF files (87a and 89a): every image of the file, interlaced or not, with its global or
// local colours, drawn into one output of the logical screen's size.
#pragma once
#include <array>
#include <vector>

#include "viewers/picture_decoder.h"

class TGifDecoder : public TAbstractDecoder {
public:
    explicit TGifDecoder(TDecoderOutput& output) : TAbstractDecoder(output) {}
    int16_t Write(const uint8_t* data, size_t count) override;
    // The trailer (or an unknown block) was reached.
    bool Complete() const override { return state_ == kTrailer; }

private:
    enum State : uint8_t {
        kSignature,
        kScreen,
        kGlobalColors,
        kIntroducer,
        kExtensionLabel,
        kExtensionSize,
        kExtensionData,
        kImageDescriptor,
        kLocalColors,
        kCodeSize,
        kDataSize,
        kData,
        kTrailer,
        kFailed
    };
    bool Fail();
    bool TakeByte(uint8_t b);
    // A run of bytes of one data sub-block: the codes that fit in the row are drawn here,
    // the others go through TakeCode.
    bool TakeData(const uint8_t* data, size_t count);
    bool TakeCode(uint16_t code);
    // The table's next string: the previous one and the first character of the current one.
    void Define(uint16_t& next, uint8_t& size, uint16_t previous, uint8_t first);
    // The slow way of TakeCode's string: on the stack, then out across rows.
    bool TakeLongString(uint16_t code);
    void ResetTable();
    void Output(const uint8_t* pixels, size_t n);
    void EmitRow();
    void NextRow();
    void StartImage();

    State state_ = kSignature;
    std::array<uint8_t, 9> header_{}; // the screen and image descriptors
    size_t have_ = 0;
    uint16_t screenWidth_ = 0, screenHeight_ = 0;
    int globalCount_ = 0, localCount_ = 0, colorsRead_ = 0;
    std::array<TPaletteEntry, 256> global_{};
    std::array<TPaletteEntry, 256> local_{};
    bool localInForce_ = false;
    uint16_t left_ = 0, top_ = 0, imageWidth_ = 0, imageHeight_ = 0;
    bool interlaced_ = false;
    uint8_t blockLeft_ = 0;
    // LZW
    uint8_t initialSize_ = 0, codeSize_ = 0;
    uint16_t clearCode_ = 0, endCode_ = 0, nextFree_ = 0;
    uint32_t accumulator_ = 0;
    uint8_t bits_ = 0;
    bool first_ = true;
    bool ended_ = false; // the image's end code came
    uint16_t previous_ = 0;
    uint8_t firstChar_ = 0;
    // Codes below nextFree_ are defined: walking a code's length back through its
    // prefixes ends on a root.
    std::array<uint16_t, 4096> prefix_{};
    std::array<uint8_t, 4096> suffix_{};
    std::array<uint8_t, 4096> stack_{};
    std::array<uint16_t, 4096> length_{}; // each string's length
    // Rows
    std::vector<uint8_t> row_; // the screen's width
    uint32_t x_ = 0, y_ = 0;
    uint8_t pass_ = 0;
    bool rowsDone_ = false; // pixels past the last row are dropped
};
