// "Desktop Options": the terminal window's background pattern and colours, the wallpaper,
// the tool bar and macro bar, how the terminal scrolls, picks its font and updates, and
// whether international keystrokes are accepted.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog_base.h"

class TColorCombo;
class TValueComboBox;
class TDesktopSample;

class TDesktopDialog : public THelpDialog {
public:
    // A pattern of the control panel's Patterns section.
    struct TPattern {
        std::string name;
        uint16_t rows[8];
    };

    explicit TDesktopDialog(TWindow* parent);
    void SetupWindow() override;
    void CmEditWallpaper();
    void EvSampleChange();

    // The selected pattern, nullptr when none.
    const TPattern* SelectedPattern() const;
    TColorRef Foreground() const;
    TColorRef Background() const;
    const std::vector<TPattern>& Patterns() const { return patterns_; }

private:
    std::vector<TPattern> patterns_;
    TValueComboBox* patternList_;
    TColorCombo* foreground_;
    TColorCombo* background_;
    TDesktopSample* sample_;
    DECLARE_RESPONSE_TABLE(TDesktopDialog);
};

// The patterns of section Patterns of an INI file: keys with an empty value are left out;
// a value with fewer than eight numbers gives eight zero rows.
std::vector<TDesktopDialog::TPattern> ReadDesktopPatterns(const std::string& iniFile);
