// The dialer's windows: the modeless Dialer (or Manual Dialer) with the entry being dialed,
// the clock, the status lines and the list of still-tagged entries. Its buttons only leave
// requests that the dialer takes at its next step.
#pragma once
#include <string>

#include "app/dialog_base.h"
#include "phonebook/dial_status.h"
#include "phonebook/dialer.h"
#include "platform/ui/controls.h"
#include "ports/control_wrappers.h"

class TPhoneBook;
struct TPhoneGroup;

inline constexpr uint16_t kDialerTemplate = 136;
inline constexpr uint16_t kManualDialerTemplate = 163;
inline constexpr uint16_t kRasterStatusTemplate = 159;

// The tagged entries, one item per display position: "12 - Name", the numbers
// right-aligned in a column as wide as "9999".
class TDialerEntryList : public TListBox {
public:
    TDialerEntryList(TWindow* parent, int id, TPhoneBook* book, TPhoneGroup* tags);
    void SetupWindow() override;
    void DrawItem(DRAWITEMSTRUCT& item) override;
    void Refill();
    void SelectPosition(int position);
    int NumberWidth() const { return numberWidth_; }
    // The two texts of an item: the number and " - " with the entry's name.
    std::string NumberText(int position) const;
    std::string NameText(int position);

private:
    TPhoneBook* book_;
    TPhoneGroup* tags_;
    int numberWidth_ = 0;
};

class TDialerDialog : public TCenterDialog, public TDialerView {
public:
    TDialerDialog(TWindow* parent, TPhoneBook* book, TPhoneGroup* tags, bool manual);
    void SetupWindow() override;

    // TDialerView
    void ShowEntry(const TPhoneEntry& entry, int position) override;
    void ShowNumber(const std::string& number) override;
    void AddStatusLine(const std::string& text) override;
    void ReplaceStatusLine(const std::string& text) override;
    void UpdateClock() override;
    void RefillList() override { list_->Refill(); }
    bool TakeCycleRequest() override;
    bool TakeExtendRequest() override;
    int TakeUntagRequest() override;
    bool CancelRequested() override { return cancel_; }

    TDialStatus* Status() const { return status_; }
    TDialerEntryList* List() const { return list_; }

    void CmCycle() { cycle_ = true; }
    void CmUntag();
    void CmExtend() { extend_ = true; }
    void CmCancelRequest() { cancel_ = true; }
    void EvSysCommand(UINT cmd, LPARAM lParam);

private:
    TDialStatus* status_ = nullptr;
    TDialerEntryList* list_;
    bool cycle_ = false, extend_ = false, cancel_ = false;
    int untag_ = -1;
    std::string startTime_;
    std::string shownTime_;
    DECLARE_RESPONSE_TABLE(TDialerDialog);
};

// The progress of a fax document's rasterising: its name and a percentage meter.
class TRasterStatusDialog : public TCenterDialog {
public:
    TRasterStatusDialog(TWindow* parent, const std::string& document);
    void SetupWindow() override;
    void SetPercent(int percent) { meter_->SetMeterValue(percent); }
    TMeterControl* Meter() const { return meter_; }

private:
    std::string document_;
    TMeterControl* meter_;
};

// The dialer's window hooks: a Dialer window over the parent for every run. Message boxes
// go to the parent's box.
class TDialerWindowHooks : public TDialerHooks {
public:
    explicit TDialerWindowHooks(TWindow* parent) : parent_(parent) {}
    std::unique_ptr<TDialerView> CreateView(TDialer& dialer, bool manual) override;
    void MessageBox(const std::string& text, const std::string& caption) override;

private:
    TWindow* parent_;
};
