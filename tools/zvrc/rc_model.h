// The parsed form of a resource script: what the resource compiler writes out as the
// tables of platform/sys/resources.h. Texts are Windows-1252 bytes without the NUL.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TRcString {
    uint16_t id = 0;
    std::string text;
};

struct TRcMenuItem {
    uint8_t level = 0;
    uint8_t kind = 0; // RES_MENU_ITEM, RES_MENU_POPUP or RES_MENU_SEPARATOR
    uint16_t id = 0;
    uint16_t flags = 0; // RES_MF_*
    std::string text;
};
struct TRcMenu {
    uint16_t id = 0;
    std::vector<TRcMenuItem> items;
};

struct TRcControl {
    std::string className;
    std::string text;
    int32_t id = -1;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
};
struct TRcDialog {
    uint16_t id = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;
    std::string caption;
    std::string className;
    std::string fontName;
    uint16_t fontSize = 0;
    std::vector<TRcControl> controls;
};

struct TRcAccel {
    uint8_t flags = 0; // RES_F*
    uint16_t key = 0;
    uint16_t id = 0;
};
struct TRcAccelTable {
    uint16_t id = 0;
    std::vector<TRcAccel> entries;
};

struct TRcImage {
    uint16_t id = 0;
    std::string path; // as found, for messages
    std::string data; // the file's bytes
};

// Every kind sorted by id once parsing has finished.
struct TRcScript {
    std::vector<TRcString> strings;
    std::vector<TRcMenu> menus;
    std::vector<TRcDialog> dialogs;
    std::vector<TRcAccelTable> accelerators;
    std::vector<TRcImage> bitmaps;
    std::vector<TRcImage> icons;
};
