// The meter, tool box and tool bar controls: thin control classes whose members become
// the controls' private messages. The meter is drawn here (a bar filled to the
// percentage); the tool box and tool bar pass their creation blocks and messages on.
#pragma once
#include <cstdint>

#include "platform/ui/controls.h"
#include "ports/zwqdc.h"

// Private messages of the controls.
enum : UINT {
    kMsgMeterValue = 0x7F3C,
    kMsgMeterColor = 0x7F3D,
    kMsgToolSelect = 0x7F46,
    kMsgToolGetSelection = 0x7F49,
    kMsgToolIdToIndex = 0x7F4A,
    kMsgToolIndexToId = 0x7F4B,
    kMsgToolCount = 0x7F4C,
    kMsgToolResize = 0x7F4D,
    kMsgToolAutoResize = 0x7F4E,
    kMsgToolHide = 0x7F4F,
    kMsgToolIsHidden = 0x7F50,
    kMsgToolProtect = 0x7F51,
    kMsgToolIsProtected = 0x7F52,
    kMsgToolBackground = 0x7F53,
    kMsgBarGetSecStyle = 0x7F5F,
    kMsgBarSetSecStyle = 0x7F60,
    kMsgBarAutoAlign = 0x7F61,
};

// Called before a wrapper names its window class (the control library's registration).
ZWQDC_EXPORT void RegisterControlClasses();

class ZWQDC_EXPORT TMeterControl : public TControl {
public:
    TMeterControl(TWindow* parent, int resourceId);
    const char* GetClassName() override;
    LRESULT SetMeterValue(int percent, uint8_t unused = 0);
    LRESULT SetMeterColor(int part, int32_t color);
    int Value() const { return percent_; }

    // The control itself.
    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    LRESULT EvMeterValue(WPARAM percent, LPARAM);
    LRESULT EvMeterColor(WPARAM part, LPARAM color);

protected:
    virtual LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam);

private:
    int percent_ = 0;
    TColorRef bar_ = RGB(0, 0, 128);
    TColorRef back_ = RGB(255, 255, 255);
    DECLARE_RESPONSE_TABLE(TMeterControl);
};

// The members the tool box and the tool bar share.
class ZWQDC_EXPORT TToolControl : public TControl {
public:
    TToolControl(TWindow* parent, int resourceId) : TControl(parent, resourceId) {}
    bool Create() override;
    LRESULT Select(int toolId);
    LRESULT Unselect();
    LRESULT GetSelection();
    LRESULT IdToIndex(int toolId);
    LRESULT IndexToId(int index);
    LRESULT GetToolCount();
    LRESULT Hide(int toolId, bool hide);
    LRESULT UnhideAll();
    LRESULT IsHidden(int toolId);
    LRESULT Protect(int toolId, bool protect);
    LRESULT IsProtected(int toolId);
    LRESULT SetBackgroundBrush(uintptr_t brush);
    void Redraw() { Invalidate(false); }

protected:
    virtual LRESULT Send(UINT msg, WPARAM wParam, LPARAM lParam);
    bool positioned_ = false;
};

#pragma pack(push, 1)
struct TToolboxBlock {
    uint8_t Count;
    uint8_t Options[4];
    uint16_t Ids[120];
};
struct TToolbarBlock {
    uint8_t Count;
    uint8_t Options[4];
    uint32_t Value;
    uint8_t Tools[40][6];
};
#pragma pack(pop)
static_assert(sizeof(TToolboxBlock) == 245 && sizeof(TToolbarBlock) == 249);

class ZWQDC_EXPORT TToolbox : public TToolControl {
public:
    TToolbox(TWindow* parent, int id, const char* title, int x, int y, int w, int h, uint32_t style,
             const uint8_t options[4], int count, const uint16_t* ids);
    TToolbox(TWindow* parent, int resourceId);
    const char* GetClassName() override;
    LRESULT Resize(int width, int height);
    LRESULT AutoResize();
    const TToolboxBlock& Block() const { return block_; }

private:
    TToolboxBlock block_{};
};

class ZWQDC_EXPORT TToolbar : public TToolControl {
public:
    TToolbar(TWindow* parent, int id, int x, int y, int w, int h, uint32_t style, uint32_t value,
             const uint8_t options[4], int count, const uint8_t (*tools)[6]);
    TToolbar(TWindow* parent, int resourceId);
    const char* GetClassName() override;
    LRESULT GetSecStyle();
    LRESULT SetSecStyle(uint32_t style);
    LRESULT AutoAlign();
    const TToolbarBlock& Block() const { return block_; }

private:
    TToolbarBlock block_{};
};
