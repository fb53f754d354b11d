// Frames with help: F1 on a highlighted menu item opens its topic, command 998 opens the
// frame's own topic; the decorated help frame also decides which commands are enabled.
#pragma once
#include <cstdint>

#include "platform/ui/frame_window.h"

// A menu command and its help topic; a table ends with the id 0xFFFF.
struct TMenuHelpEntry {
    uint16_t id;
    uint16_t helpContext;
};

// The menu-help state the two frames share.
class TMenuHelp {
public:
    void SetTable(const TMenuHelpEntry* table) { table_ = table; }
    // WM_MENUSELECT: which item is highlighted now.
    void MenuSelect(UINT item, UINT flags, UINT menu);
    // WM_ENTERIDLE from a menu with F1 down: the topic of the current item, or -1.
    int TopicForF1(WPARAM source) const;
    // Opens that topic when there is one.
    void EnterIdle(WPARAM source) const;
    uint16_t CurrentItem() const { return current_; }

private:
    uint16_t current_ = 0;
    const TMenuHelpEntry* table_ = nullptr;
};

class TDecoratedHelpFrame : public TDecoratedFrame {
public:
    TDecoratedHelpFrame(TWindow* parent, const char* title, TWindow* client, uint16_t helpContext);
    void SetMenuHelpTable(const TMenuHelpEntry* table) { menuHelp_.SetTable(table); }
    uint16_t CurrentMenuItem() const { return menuHelp_.CurrentItem(); }
    void EvCommandEnable(TCommandEnabler& ce) override;
    const char* GetClassName() override { return "TDecoratedHelpFrame"; }

    void EvMenuSelect(UINT item, UINT flags, UINT menu) { menuHelp_.MenuSelect(item, flags, menu); }
    void EvEnterIdle(WPARAM source, LPARAM) { menuHelp_.EnterIdle(source); }
    void CmHelp();

private:
    TMenuHelp menuHelp_;
    uint16_t helpContext_;
    DECLARE_RESPONSE_TABLE(TDecoratedHelpFrame);
};

class TDecoratedMDIHelpFrame : public TDecoratedMDIFrame {
public:
    TDecoratedMDIHelpFrame(const char* title, uint16_t menuId, TMDIClient& client,
                           uint16_t helpContext);
    void SetMenuHelpTable(const TMenuHelpEntry* table) { menuHelp_.SetTable(table); }
    const char* GetClassName() override { return "TDecoratedMDIHelpFrame"; }

    void EvMenuSelect(UINT item, UINT flags, UINT menu) { menuHelp_.MenuSelect(item, flags, menu); }
    void EvEnterIdle(WPARAM source, LPARAM) { menuHelp_.EnterIdle(source); }
    void CmHelp();

private:
    TMenuHelp menuHelp_;
    uint16_t helpContext_;
    DECLARE_RESPONSE_TABLE(TDecoratedMDIHelpFrame);
};
