// "Emulation Font": a fixed-pitch face and a cell size for one emulation, with a sample
// text and a scale drawing of the main frame with the terminal screen in that font.
#pragma once
#include <string>
#include <vector>

#include "app/dialog_base.h"
#include "platform/ui/font_database.h"

class TComboBox;
class TListBox;
class TFontSampleText;
class TFontSampleView;

class TFontDialog : public THelpDialog {
public:
    struct TFontFace {
        std::string name;
        bool scalable = false;
        std::vector<LOGFONT> sizes;
    };

    // font: the caller's description, changed only on OK.
    TFontDialog(TWindow* parent, LOGFONT* font, int columns, int rows, TColorRef background);
    void SetupWindow() override;
    void CmOk();
    void EvFaceEdit();
    void EvFaceSelChange();
    void EvSizeSelChange();

    const std::vector<TFontFace>& Faces() const { return faces_; }
    // The chosen description (the caller's until a size is taken).
    const LOGFONT& Chosen() const { return *chosen_; }
    // Shows the sizes of face index (-1 for none) and takes the nearest size.
    void ShowSizes(int face);

private:
    void TakeSelection();
    LOGFONT* font_;
    std::vector<TFontFace> faces_;
    TComboBox* faceBox_;
    TListBox* sizeList_;
    TFontSampleText* sampleText_;
    TFontSampleView* sampleView_;
    const LOGFONT* chosen_;
    int shownFace_ = -1;
    DECLARE_RESPONSE_TABLE(TFontDialog);
};

// The fixed-pitch raster and TrueType faces of a face list, in ascending order of name
// (ignoring case), each with its sizes: a scalable face heights 6 to 39 with the width of
// its proportions, a raster face the sizes given (ascending by width, then height, each
// size once).
std::vector<TFontDialog::TFontFace>
BuildFontFaces(const std::vector<TFontFaceInfo>& faces,
               std::vector<LOGFONT> (*rasterSizes)(const std::string&));
// The index of the size nearest to (width, height); the first of equal distances; -1 when
// there are no sizes.
int NearestFontSize(const std::vector<LOGFONT>& sizes, int width, int height);
