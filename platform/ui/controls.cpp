#include "platform/ui/controls.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QValidator>
#include <cstring>

#include "platform/ui/dc.h"
#include "platform/ui/host_widget.h"
#include "platform/ui/validators.h"

namespace {

// A device context on a painter that someone else owns (a delegate's or a paint event's).
class TPainterDC : public TDC {
public:
    explicit TPainterDC(QPainter* p) { Begin(p, false); }
};

QWidget* W(HWND h) {
    return reinterpret_cast<QWidget*>(h);
}

TRect ToTRect(const QRect& r) {
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void CallDrawItem(TControl* ctl, QPainter* p, const QRect& rect, int item, UINT state) {
    TPainterDC dc(p);
    DRAWITEMSTRUCT dis;
    dis.CtlID = UINT(ctl->GetId());
    dis.itemID = UINT(item);
    dis.itemState = state;
    dis.hwndItem = ctl->GetHandle();
    dis.hDC = &dc;
    dis.rcItem = ToTRect(rect);
    p->save();
    ctl->DrawItem(dis);
    p->restore();
}

// Draws the items of an owner-drawn list through the control.
class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    TOwnerDrawDelegate(TControl* ctl, int height, QObject* parent)
        : QStyledItemDelegate(parent), ctl_(ctl), height_(height) {}
    void paint(QPainter* p, const QStyleOptionViewItem& opt,
               const QModelIndex& index) const override {
        UINT state = 0;
        if (opt.state & QStyle::State_Selected)
            state |= ODS_SELECTED;
        if (opt.state & QStyle::State_HasFocus)
            state |= ODS_FOCUS;
        if (!(opt.state & QStyle::State_Enabled))
            state |= ODS_DISABLED;
        CallDrawItem(ctl_, p, opt.rect, index.row(), state);
    }
    QSize sizeHint(const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(opt, index);
        // LB_SETITEMHEIGHT may set it after the list was made.
        const QVariant h =
            ctl_->HostWidget() ? ctl_->HostWidget()->property("zvItemHeight") : QVariant();
        s.setHeight(h.isValid() ? h.toInt() : height_);
        // A list of columns gives every item the column's width.
        const QVariant cw =
            ctl_->HostWidget() ? ctl_->HostWidget()->property("zvColumnWidth") : QVariant();
        if (cw.isValid() && cw.toInt() > 0)
            s.setWidth(cw.toInt());
        return s;
    }

private:
    TControl* ctl_;
    int height_;
};

// Lets the host's editing refuse what the edit's validator refuses.
class THostValidator : public QValidator {
public:
    THostValidator(TValidator* v, QObject* parent) : QValidator(parent), v_(v) {}
    State validate(QString& input, int& pos) const override {
        std::string text = QStringToAnsi(input);
        const size_t before = text.size();
        if (!v_->IsValidInput(text, false))
            return Invalid;
        if (text.size() != before || QStringToAnsi(input) != text) {
            input = AnsiToQString(text);
            pos = int(input.size());
        }
        return Acceptable;
    }

private:
    TValidator* v_;
};

} // namespace

// Passes the keys and the focus of a control and, for controls that paint themselves, its painting
// to the control's message handling; everything else stays with the host widget.
class TControlFilter : public QObject {
public:
    TControlFilter(TControl* ctl, QObject* parent) : QObject(parent), ctl_(ctl) {}
    void Orphan() { ctl_ = nullptr; }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (!ctl_ || obj != ctl_->HostWidget())
            return false;
        auto* w = static_cast<QWidget*>(obj);
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // A control that wants all keys keeps the dialog's own ones (Tab, Enter,
            // Escape, the arrows) too, whatever it does with them.
            const bool wantsAll = ctl_->SendMessage(WM_GETDLGCODE) & DLGC_WANTALLKEYS;
            return THostBridge::Event(ctl_, w, e) || wantsAll;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // WM_SETFOCUS and WM_KILLFOCUS; the widget's own handling goes on.
            THostBridge::Event(ctl_, w, e);
            return false;
        case QEvent::Paint:
            if (ctl_->OwnPaint())
                return THostBridge::Event(ctl_, w, e);
            if (auto* b = qobject_cast<QAbstractButton*>(w);
                b && b->property("zvOwnerDraw").toBool()) {
                QPainter p(b);
                UINT state = 0;
                if (b->isDown())
                    state |= ODS_SELECTED;
                if (b->hasFocus())
                    state |= ODS_FOCUS;
                if (!b->isEnabled())
                    state |= ODS_DISABLED;
                CallDrawItem(ctl_, &p, b->rect(), 0, state);
                return true;
            }
            if (auto* cb = qobject_cast<QComboBox*>(w);
                cb && cb->property("zvOwnerDraw").toBool() && !cb->isEditable()) {
                // The selection field: the box as the style draws it, the item as the
                // control draws it.
                QStylePainter p(cb);
                QStyleOptionComboBox opt;
                opt.initFrom(cb);
                opt.editable = false;
                opt.frame = true;
                p.drawComplexControl(QStyle::CC_ComboBox, opt);
                const QRect field = cb->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                                QStyle::SC_ComboBoxEditField, cb);
                if (cb->currentIndex() >= 0) {
                    UINT state = cb->hasFocus() ? (ODS_SELECTED | ODS_FOCUS) : 0;
                    CallDrawItem(ctl_, &p, field, cb->currentIndex(), state);
                }
                return true;
            }
            return false;
        default:
            return false;
        }
    }

private:
    TControl* ctl_;
};

// ---------------------------------------------------------------------------------------

TControl::TControl(TWindow* parent, int resourceId) : TWindow(parent) {
    Attr.Id = resourceId;
    Attr.Style = WS_CHILD | WS_VISIBLE;
}

TControl::~TControl() {
    // The filter leaves the widget's filters as it goes.
    delete filter_;
}

bool TControl::Create() {
    if (IsCreated())
        return true;
    TWindow* parent = Parent();
    if (!parent || !parent->IsCreated())
        return false;
    HWND h = nullptr;
    if (runTime_) {
        QWidget* w = MakeRunTimeWidget(parent->HostWidget());
        if (!w)
            return false;
        w->setProperty("zvCtrlId", Attr.Id);
        if (Attr.X != CW_USEDEFAULT && Attr.W != CW_USEDEFAULT)
            w->setGeometry(Attr.X, Attr.Y, Attr.W, Attr.H);
        w->setVisible(Attr.Style & WS_VISIBLE);
        h = reinterpret_cast<HWND>(w);
    } else {
        h = ::GetDlgItem(parent->GetHandle(), Attr.Id);
        if (!h || TWindow::FromWidget(W(h)) != parent)
            return false;
    }
    AttachHost(W(h));
    // A control made again (its dialog shown once more) leaves the old widget's filter.
    delete filter_;
    filter_ = new TControlFilter(this, nullptr);
    W(h)->installEventFilter(filter_);
    SetupWindow();
    return true;
}

LRESULT TControl::SendMessage(UINT msg, WPARAM wp, LPARAM lp) {
    return ::SendMessage(GetHandle(), msg, wp, lp);
}

unsigned TControl::Transfer(void*, TTransferDirection) {
    return 0;
}

bool BeginOwnerDrawnItem(DRAWITEMSTRUCT& item) {
    TDC& dc = *item.hDC;
    if (item.itemAction == ODA_FOCUS) {
        dc.DrawFocusRect(item.rcItem);
        return false;
    }
    const bool selected = item.itemState & ODS_SELECTED;
    dc.FillRect(item.rcItem, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    return true;
}

void TControl::DrawItem(DRAWITEMSTRUCT&) {}

QWidget* TControl::MakeRunTimeWidget(QWidget*) {
    return nullptr;
}

unsigned TransferChildren(TWindow& parent, void* buffer, TTransferDirection dir) {
    auto* p = static_cast<uint8_t*>(buffer);
    unsigned used = 0;
    for (TWindow* c : parent.Children()) {
        auto* ctl = dynamic_cast<TControl*>(c);
        if (!ctl || !ctl->IsTransferEnabled())
            continue;
        used += ctl->Transfer(p ? p + used : nullptr, p ? dir : tdSizeData);
    }
    return used;
}

// ---------------------------------------------------------------------------------------

TStatic::TStatic(TWindow* parent, int resourceId, unsigned textLen)
    : TControl(parent, resourceId), textLen_(textLen) {}

void TStatic::SetText(const char* text) {
    ::SetWindowText(GetHandle(), text ? text : "");
}

std::string TStatic::GetText() const {
    return ::GetWindowText(GetHandle());
}

unsigned TStatic::Transfer(void* buffer, TTransferDirection dir) {
    if (!textLen_)
        return 0;
    auto* b = static_cast<char*>(buffer);
    if (dir == tdGetData) {
        const std::string t = GetText();
        const size_t n = std::min(t.size(), size_t(textLen_ - 1));
        std::memcpy(b, t.data(), n);
        b[n] = '\0';
    } else if (dir == tdSetData) {
        SetText(std::string(b, strnlen(b, textLen_)).c_str());
    }
    return textLen_;
}

// ---------------------------------------------------------------------------------------

TCheckBox::TCheckBox(TWindow* parent, int resourceId, TGroupBox*) : TButton(parent, resourceId) {
    EnableTransfer();
}

uint16_t TCheckBox::GetCheck() const {
    return uint16_t(::SendMessage(GetHandle(), BM_GETCHECK));
}

void TCheckBox::SetCheck(uint16_t state) {
    ::SendMessage(GetHandle(), BM_SETCHECK, state);
}

unsigned TCheckBox::Transfer(void* buffer, TTransferDirection dir) {
    uint16_t v = 0;
    if (dir == tdGetData) {
        v = GetCheck();
        std::memcpy(buffer, &v, sizeof v);
    } else if (dir == tdSetData) {
        std::memcpy(&v, buffer, sizeof v);
        SetCheck(v);
    }
    return sizeof(uint16_t);
}

// ---------------------------------------------------------------------------------------

TEdit::TEdit(TWindow* parent, int resourceId, unsigned textLen)
    : TStatic(parent, resourceId, textLen) {
    EnableTransfer();
}

TEdit::~TEdit() = default;

void TEdit::SetupWindow() {
    TStatic::SetupWindow();
    if (textLen_)
        ::SendMessage(GetHandle(), EM_LIMITTEXT, WPARAM(textLen_ - 1));
    SetValidator(validator_.release());
}

void TEdit::SetValidator(TValidator* v) {
    validator_.reset(v);
    auto* e = qobject_cast<QLineEdit*>(HostWidget());
    if (!e)
        return;
    if (const QValidator* old = e->validator())
        const_cast<QValidator*>(old)->deleteLater();
    e->setValidator(validator_ ? new THostValidator(validator_.get(), e) : nullptr);
}

bool TEdit::IsValid(bool reportErr) {
    if (!validator_)
        return true;
    const std::string text = GetText();
    if (reportErr)
        return validator_->Valid(text.c_str(), this);
    return validator_->IsValid(text.c_str());
}

bool TEdit::CanClose() {
    if (!TStatic::CanClose())
        return false;
    if (!IsWindowEnabled() || IsValid(true))
        return true;
    SetFocus();
    return false;
}

unsigned TEdit::Transfer(void* buffer, TTransferDirection dir) {
    if (validator_ && validator_->HasOption(voTransfer)) {
        std::string text = dir == tdGetData ? GetText() : std::string();
        const unsigned n = validator_->Transfer(text, buffer, dir);
        if (n) {
            if (dir == tdSetData)
                SetText(text.c_str());
            return n;
        }
    }
    return TStatic::Transfer(buffer, dir);
}

void TEdit::Insert(const std::string& ansiText) {
    if (auto* e = qobject_cast<QLineEdit*>(HostWidget()))
        e->insert(e->property("zvOemText").toBool() ? OemToQString(ansiText)
                                                    : AnsiToQString(ansiText));
}

void TEdit::SetPasswordDisplay(bool on) {
    auto* e = qobject_cast<QLineEdit*>(HostWidget());
    if (!e)
        return;
    e->setEchoMode(on ? QLineEdit::Password : QLineEdit::Normal);
    e->setStyleSheet(on ? QStringLiteral("QLineEdit { lineedit-password-character: 42; }")
                        : QString());
}

std::string TEdit::GetDisplayedText() const {
    auto* e = qobject_cast<QLineEdit*>(HostWidget());
    return e ? QStringToAnsi(e->displayText()) : std::string();
}

void TEdit::SetSelection(int start, int end) {
    ::SendMessage(GetHandle(), EM_SETSEL, 0, MAKELPARAM(uint16_t(start), uint16_t(end)));
}

// ---------------------------------------------------------------------------------------

TListBox::TListBox(TWindow* parent, int resourceId, uint32_t style, const TRect& place)
    : TControl(parent, resourceId), style_(style) {
    Attr.Style = WS_CHILD | WS_VISIBLE | style;
    Attr.X = place.left, Attr.Y = place.top;
    Attr.W = place.Width(), Attr.H = place.Height();
    SetRunTime(true);
}

QWidget* TListBox::MakeRunTimeWidget(QWidget* parent) {
    return MakeListWidget(parent, style_);
}

void TListBox::SetupWindow() {
    TControl::SetupWindow();
    auto* lb = qobject_cast<QListWidget*>(HostWidget());
    if (!lb || !lb->property("zvOwnerDraw").toBool())
        return;
    QFontMetrics fm(lb->font());
    lb->setItemDelegate(new TOwnerDrawDelegate(this, fm.height() + 2, lb));
    lb->setUniformItemSizes(true);
}
void TListBox::SetItemData(int index, LPARAM data) {
    ::SendMessage(GetHandle(), LB_SETITEMDATA, WPARAM(index), data);
}
LPARAM TListBox::GetItemData(int index) const {
    return ::SendMessage(GetHandle(), LB_GETITEMDATA, WPARAM(index));
}
std::vector<int> TListBox::GetSelIndexes() const {
    const int n = int(::SendMessage(GetHandle(), LB_GETSELCOUNT));
    std::vector<int> items(size_t(std::max(0, n)));
    if (n > 0)
        ::SendMessage(GetHandle(), LB_GETSELITEMS, WPARAM(n), LPARAM(items.data()));
    return items;
}

int TListBox::AddString(const char* text) {
    return int(::SendMessage(GetHandle(), LB_ADDSTRING, 0, LPARAM(text)));
}
int TListBox::InsertString(const char* text, int index) {
    return int(::SendMessage(GetHandle(), LB_INSERTSTRING, WPARAM(index), LPARAM(text)));
}
int TListBox::GetCount() const {
    return int(::SendMessage(GetHandle(), LB_GETCOUNT));
}
int TListBox::GetSelIndex() const {
    return int(::SendMessage(GetHandle(), LB_GETCURSEL));
}
int TListBox::SetSelIndex(int index) {
    return int(::SendMessage(GetHandle(), LB_SETCURSEL, WPARAM(index)));
}
std::string TListBox::GetString(int index) const {
    char buf[256] = "";
    if (::SendMessage(GetHandle(), LB_GETTEXT, WPARAM(index), LPARAM(buf)) < 0)
        return {};
    return buf;
}
void TListBox::ClearList() {
    ::SendMessage(GetHandle(), LB_RESETCONTENT);
}

// ---------------------------------------------------------------------------------------

TComboBox::TComboBox(TWindow* parent, int resourceId, unsigned textLen)
    : TListBox(parent, resourceId), textLen_(textLen) {}

void TComboBox::SetupWindow() {
    TListBox::SetupWindow();
    auto* cb = qobject_cast<QComboBox*>(HostWidget());
    if (!cb)
        return;
    if (cb->isEditable() && cb->lineEdit()) {
        // Typing in the edit field is reported as the window system reports it.
        QObject::connect(cb->lineEdit(), &QLineEdit::textEdited, cb, [this] {
            if (Parent())
                ::SendMessage(Parent()->GetHandle(), WM_COMMAND, WPARAM(GetId()),
                              MakeCommandLParam(GetHandle(), CBN_EDITCHANGE));
        });
    }
    if (ownerDrawHeight_ <= 0)
        return;
    cb->setProperty("zvOwnerDraw", true);
    cb->setItemDelegate(new TOwnerDrawDelegate(this, ownerDrawHeight_, cb));
    if (cb->view())
        cb->view()->setItemDelegate(cb->itemDelegate());
}

int TComboBox::AddString(const char* text) {
    return int(::SendMessage(GetHandle(), CB_ADDSTRING, 0, LPARAM(text)));
}
int TComboBox::GetCount() const {
    return int(::SendMessage(GetHandle(), CB_GETCOUNT));
}
int TComboBox::GetSelIndex() const {
    return int(::SendMessage(GetHandle(), CB_GETCURSEL));
}
int TComboBox::SetSelIndex(int index) {
    return int(::SendMessage(GetHandle(), CB_SETCURSEL, WPARAM(index)));
}
std::string TComboBox::GetString(int index) const {
    char buf[256] = "";
    if (::SendMessage(GetHandle(), CB_GETLBTEXT, WPARAM(index), LPARAM(buf)) < 0)
        return {};
    return buf;
}
int TComboBox::FindString(const char* prefix, int after) const {
    // Case-insensitive prefix search from the item after `after`, wrapping round.
    const int n = GetCount();
    const size_t len = std::strlen(prefix ? prefix : "");
    for (int k = 0; k < n; ++k) {
        const int i = (after + 1 + k) % n;
        const std::string s = GetString(i);
        if (s.size() >= len && qstrnicmp(s.c_str(), prefix ? prefix : "", uint(len)) == 0)
            return i;
    }
    return CB_ERR;
}
void TComboBox::ClearList() {
    ::SendMessage(GetHandle(), CB_RESETCONTENT);
}
void TComboBox::SetText(const char* text) {
    auto* cb = qobject_cast<QComboBox*>(HostWidget());
    if (cb && cb->isEditable())
        cb->setEditText(AnsiToQString(text ? text : ""));
}
std::string TComboBox::GetText() const {
    return ::GetWindowText(GetHandle());
}

// ---------------------------------------------------------------------------------------

void TScrollBar::SetRange(int min, int max) {
    if (auto* s = qobject_cast<QScrollBar*>(HostWidget()))
        s->setRange(min, max);
}
int TScrollBar::GetPosition() const {
    auto* s = qobject_cast<QScrollBar*>(HostWidget());
    return s ? s->value() : 0;
}
void TScrollBar::SetPosition(int pos) {
    if (auto* s = qobject_cast<QScrollBar*>(HostWidget()))
        s->setValue(pos);
}
