// The dialog block of a compiled script (a DIALOG type) read into its parts. Everything in
// it comes from the image, so every length and text is checked before use.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum EScriptControlKind : int16_t {
    kCtlCheckBox = 1,
    kCtlComboBox = 2,
    kCtlCText = 3,
    kCtlDefPushButton = 4,
    kCtlEditText = 5,
    kCtlGroupBox = 6,
    kCtlListBox = 7,
    kCtlLText = 8,
    kCtlPushButton = 9,
    kCtlRadioButton = 10,
    kCtlRText = 11,
};

struct TScriptControl {
    int16_t field = 0; // offset of its field in the dialog record
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    int16_t id = 0;
    uint32_t style = 0;
    int16_t kind = 0;
    std::string text;
    int32_t handler = 0; // its routine's code address, 0 none
};

struct TScriptDialogTemplate {
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    int16_t pointSize = 8;
    std::string faceName;
    std::vector<TScriptControl> controls;
    int32_t initHandler = 0; // the dialog's start-up routine, 0 none
};

// The bytes a control's field takes in the dialog record: an INTEGER for check boxes,
// radio buttons, combo and list boxes, a dynamic STRING (its handle) for an edit text.
int ControlFieldBytes(int16_t kind);

// False, with what is wrong, when the block does not hold a whole template.
bool ParseDialogTemplate(std::string_view block, TScriptDialogTemplate& out, std::string& why);
