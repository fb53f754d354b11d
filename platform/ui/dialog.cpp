/*
 * Builds Qt dialogs from templates and lets the program drive their controls with window messages.
 * CreateHost turns a resource template or a run-time description into a host widget, and
 * BuildControls adds its children. User actions travel from Qt signals through Notify as
 * WM_COMMAND, whose OK and Cancel handlers lead to EndDialog; ControlMessage goes the other way
 * and applies messages to the widget behind a control. Handles are widget pointers in disguise,
 * and details with no place in Qt, such as control numbers, are kept as dynamic properties on the
 * widgets. Execute runs a modal dialog and destroys its host only after the event loop has
 * returned.
 */
#include "platform/ui/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/sys/resources.h"
#include "platform/ui/dc.h"
#include "platform/ui/host_widget.h"

namespace {

// The host of a dialog: a QDialog whose events become the dialog's messages and whose
// Escape and close ask the dialog, as Cancel does.
class THostDialog : public QDialog {
public:
    // dlg_ is a plain back pointer that this widget doesn't own. It turns null when the dialog
    // lets go of its host.
    THostDialog(TDialog* dlg, QWidget* parent) : QDialog(parent), dlg_(dlg) {}
    // Called before the dialog goes away, because the widget may live on for a while. Without a
    // dialog it behaves as an ordinary QDialog.
    void Orphan() { dlg_ = nullptr; }
    void reject() override {
        // Escape and closing become a Cancel command, so the widget doesn't close by itself: the
        // dialog's own handler decides and may keep it open.
        if (dlg_)
            dlg_->SendMessage(WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
        else
            QDialog::reject();
    }

protected:
    bool event(QEvent* e) override {
        // Close and paint events go directly to the Qt handlers. Close has to reach closeEvent
        // below to become a Cancel; every other event is offered to the dialog first and ends here
        // if it was handled.
        if (dlg_ && e->type() != QEvent::Close && e->type() != QEvent::Paint &&
            THostBridge::Event(dlg_, this, e))
            return true;
        return QDialog::event(e);
    }
    void closeEvent(QCloseEvent* e) override {
        // Ignoring the event stops Qt from hiding the window; whether it closes is left to reject.
        e->ignore();
        reject();
    }

private:
    TDialog* dlg_;
};

// Selects (or deselects) the rows first to last of a list in one call.
void selectRows(QListWidget* lb, int first, int last, bool on) {
    // Both rows must exist and first mustn't be greater than last; the callers check this.
    const QItemSelection range(lb->model()->index(first, 0), lb->model()->index(last, 0));
    lb->selectionModel()->select(range,
                                 on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

// The selected rows of a list in ascending order.
std::vector<int> selectedRows(QListWidget* lb) {
    std::vector<int> rows;
    for (const QModelIndex& i : lb->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    // Qt lists the selected indexes in no promised order, while callers of LB_GETSELITEMS get
    // ascending rows.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// A shaded frame or line of the grey dialogs.
class TShadeWidget : public QWidget {
public:
    TShadeWidget(uint32_t style, QWidget* parent) : QWidget(parent), style_(style) {
        // The frame is only decoration, so clicks pass through it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor dark(128, 128, 128), light(255, 255, 255);
        const int w = width(), h = height();
        // The low four bits of the style choose the shape; the other bits are ignored here.
        switch (style_ & 0x0F) {
        case BSS_HDIP:
        case BSS_HBUMP: {
            const bool dip = (style_ & 0x0F) == BSS_HDIP;
            // A line is two one-pixel rows at the top edge of the widget. Dark above light looks
            // cut in, light above dark looks raised, and any further height stays unpainted.
            p.fillRect(0, 0, w, 1, dip ? dark : light);
            p.fillRect(0, 1, w, 1, dip ? light : dark);
            break;
        }
        case BSS_VDIP:
        case BSS_VBUMP: {
            const bool dip = (style_ & 0x0F) == BSS_VDIP;
            p.fillRect(0, 0, 1, h, dip ? dark : light);
            p.fillRect(1, 0, 1, h, dip ? light : dark);
            break;
        }
        default: {
            // Every other shape is a box, raised for BSS_RGROUP and sunken for the rest. The
            // bottom and right edges are drawn last and take the shared corners.
            const bool raised = (style_ & 0x0F) == BSS_RGROUP;
            const QColor tl = raised ? light : dark, br = raised ? dark : light;
            p.fillRect(0, 0, w, 1, tl);
            p.fillRect(0, 0, 1, h, tl);
            p.fillRect(0, h - 1, w, 1, br);
            p.fillRect(w - 1, 0, 1, h, br);
            break;
        }
        }
    }

private:
    uint32_t style_;
};

// Draws a list box item's text with its tabs expanded to the list's tab stops (pixels).
class TTabStopDelegate : public QStyledItemDelegate {
public:
    TTabStopDelegate(std::vector<int> stops, int every, QObject* parent)
        : QStyledItemDelegate(parent), stops_(std::move(stops)), every_(every) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // The style would draw the text without these stops. Its text is therefore emptied, so
        // that the style paints just the background and selection, and the parts are drawn on top
        // one by one.
        const QStringList parts = opt.text.split(QLatin1Char('\t'));
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, p, opt.widget);
        const QRect r = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        p->save();
        p->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                       : QPalette::Text));
        QFontMetrics fm(opt.font);
        int x = 0;
        for (int i = 0; i < parts.size(); ++i) {
            // Each part after the first was preceded by a tab, so x moves to the next stop before
            // it is drawn. Two tabs in a row give an empty part and thus skip a stop.
            if (i > 0)
                x = NextStop(x);
            p->drawText(QRect(r.left() + x, r.top(), r.width() - x, r.height()),
                        Qt::AlignVCenter | Qt::AlignLeft, parts[i]);
            x += fm.horizontalAdvance(parts[i]);
        }
        p->restore();
    }

private:
    // Returns the first stop strictly beyond x, so a tab always moves on; the stops must be in
    // ascending order. With stops 40 and 90 and a step of 48, x = 40 gives 90. Past the last stop
    // multiples of the step take over: x = 100 gives (100 / 48 + 1) * 48 = 144. The step is at
    // least 1 to rule out a division by zero.
    int NextStop(int x) const {
        for (int s : stops_)
            if (s > x)
                return s;
        const int every = std::max(1, every_);
        return (x / every + 1) * every;
    }
    std::vector<int> stops_;
    int every_;
};

// Compares without regard to case, as window class names are.
bool ClassIs(const char* cls, const char* a, const char* b = nullptr) {
    return qstricmp(cls, a) == 0 || (b && qstricmp(cls, b) == 0);
}

void Notify(QWidget* control, uint16_t code) {
    // To the window the control lies in: its dialog, or the window of a run-time control.
    QWidget* parent = control->parentWidget();
    // The direct parent is used only if it belongs to a TWindow; otherwise the message goes to the
    // top-level window around the control.
    QWidget* dlg = parent && TWindow::FromWidget(parent) ? parent : control->window();
    int id = control->property("zvCtrlId").toInt();
    // The message carries the control's number in wParam, and its handle with the notification
    // code in lParam. A widget without the number property reports 0.
    SendMessage(reinterpret_cast<HWND>(dlg), WM_COMMAND, WPARAM(id),
                MakeCommandLParam(reinterpret_cast<HWND>(control), code));
}

// The icons made from images, by handle; their handles lie above every resource number.
constexpr HICON kFirstMadeIcon = 0xA000;
// The table is created on first use and shared by the functions that make, look up and destroy
// icons. An entry stays until DestroyIcon removes it.
std::map<HICON, QPixmap>& MadeIcons() {
    static std::map<HICON, QPixmap> icons;
    return icons;
}

QPixmap IconPixmap(HICON icon) {
    // Made icons are looked up first, then the four stock icons, then the resources. A number
    // found nowhere gives a null pixmap, which leaves a label without a picture.
    if (auto it = MadeIcons().find(icon); it != MadeIcons().end())
        return it->second;
    QStyle* st = QApplication::style();
    switch (icon) {
    case IDI_HAND:
        return st->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(32, 32);
    case IDI_QUESTION:
        return st->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32);
    case IDI_EXCLAMATION:
        return st->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32);
    case IDI_ASTERISK:
        return st->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32);
    default: {
        QPixmap pm;
        if (const TResImage* img = FindResIcon(icon))
            pm.loadFromData(img->data, img->size);
        return pm;
    }
    }
}

} // namespace

QWidget* MakeListWidget(QWidget* host, uint32_t style) {
    auto* lb = new QListWidget(host);
    // Both kinds of multiple selection use Qt's extended mode.
    if (style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL))
        lb->setSelectionMode(QAbstractItemView::ExtendedSelection);
    if (style & LBS_SORT)
        lb->setSortingEnabled(true);
    // Columns of items flow top to bottom and scroll sideways.
    if (style & LBS_MULTICOLUMN) {
        lb->setFlow(QListView::TopToBottom);
        lb->setWrapping(true);
        lb->setResizeMode(QListView::Adjust);
    }
    // Its control object draws the items (TListBox).
    if (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE))
        lb->setProperty("zvOwnerDraw", true);
    // The lambdas may hold the bare pointer because the list is also the sender: its connections
    // end when it is destroyed.
    QObject::connect(lb, &QListWidget::currentRowChanged, [lb](int) { Notify(lb, LBN_SELCHANGE); });
    QObject::connect(lb, &QListWidget::itemDoubleClicked,
                     [lb](QListWidgetItem*) { Notify(lb, LBN_DBLCLK); });
    return lb;
}

HICON LoadIcon(uint16_t id) {
    // A resource icon's handle is its own number, and nothing is decoded until IconPixmap needs
    // the picture. The stock numbers pass unchecked, and a number without a resource gives 0.
    if (id >= IDI_HAND && id <= IDI_ASTERISK)
        return id;
    return FindResIcon(id) ? id : 0;
}

HICON CreateIconFromImage(int width, int height, const uint32_t* argb) {
    if (width <= 0 || height <= 0 || !argb)
        return 0;
    QImage image(reinterpret_cast<const uchar*>(argb), width, height, width * 4,
                 QImage::Format_ARGB32);
    // The first image only wraps the caller's buffer. The deep copy cuts that tie, so the buffer
    // may be freed once the call returns.
    QPixmap pixmap = QPixmap::fromImage(image.copy());
    // Takes the lowest free handle, so destroyed ones are used again. The counter is wider than a
    // handle so that it can step past 0xFFFF and end the loop. When all of 0xA000 to 0xFFFF are in
    // use the result is 0.
    for (unsigned h = kFirstMadeIcon; h <= 0xFFFF; ++h)
        if (!MadeIcons().count(HICON(h))) {
            MadeIcons().emplace(HICON(h), std::move(pixmap));
            return HICON(h);
        }
    return 0;
}

bool DestroyIcon(HICON icon) {
    // Only icons made from images are in the table; stock and resource handles return false and
    // remain usable.
    return MadeIcons().erase(icon) != 0;
}

// The standard control messages, answered by the host widget of a control.
LRESULT ControlMessage(QWidget* c, UINT msg, WPARAM wp, LPARAM lp) {
    // Enabling and fonts work alike for every control and are answered first. After that the
    // widget's Qt type picks the branch, and a message that branch doesn't know returns 0. A null
    // control also returns 0.
    if (!c)
        return 0;
    // A control with the OEM fixed font takes and gives code-page-437 texts.
    const bool oem = c->property("zvOemText").toBool();
    auto toHost = [oem](const char* t) {
        return oem ? OemToQString(t ? t : "") : AnsiToQString(t ? t : "");
    };
    auto fromHost = [oem](const QString& t) { return oem ? QStringToOem(t) : QStringToAnsi(t); };
    auto copyOut = [&fromHost](const QString& s, WPARAM size, LPARAM buf) -> LRESULT {
        // The size counts the closing zero, while the result doesn't. "Hello" into a buffer of 4
        // writes "Hel" and the zero, and returns 3. Lengths are measured on the encoded bytes, not
        // on the QString.
        if (!buf || size == 0)
            return 0;
        std::string a = fromHost(s);
        size_t n = std::min(a.size(), size_t(size) - 1);
        memcpy(reinterpret_cast<char*>(buf), a.data(), n);
        reinterpret_cast<char*>(buf)[n] = '\0';
        return LRESULT(n);
    };
    // This is a string only for the messages that carry one, so it must not be read before the
    // message is known.
    const char* text = reinterpret_cast<const char*>(lp);
    switch (msg) {
    case WM_ENABLE:
        c->setEnabled(wp != 0);
        return 0;
    case WM_SETFONT: {
        const TFont& font = StockFont(HFONT(wp));
        // Font 0 means the font of the surrounding window. StockFont(0) isn't an OEM font, so the
        // control then returns to Windows-1252 texts. The number is stored for WM_GETFONT; text
        // already shown is held decoded and keeps its characters.
        c->setFont(wp ? font.Host() : c->window()->font());
        c->setProperty("zvFont", int(wp));
        c->setProperty("zvOemText", font.IsOem());
        if (lp)
            c->update();
        return 0;
    }
    case WM_GETFONT:
        return c->property("zvFont").toInt();
    default:
        break;
    }
    if (auto* l = qobject_cast<QLabel*>(c)) {
        switch (msg) {
        case WM_SETTEXT:
            l->setText(toHost(text));
            return 1;
        case WM_GETTEXT:
            return copyOut(l->text(), wp, lp);
        case WM_GETTEXTLENGTH:
            return LRESULT(fromHost(l->text()).size());
        case STM_SETICON: {
            // The handle is stored next to the picture, because a label can't tell which icon its
            // pixmap came from. The former handle is returned, or 0 for the first icon.
            LRESULT old = l->property("zvIcon").toInt();
            l->setProperty("zvIcon", int(wp));
            l->setPixmap(IconPixmap(HICON(wp)));
            return old;
        }
        case STM_GETICON:
            return l->property("zvIcon").toInt();
        default:
            return 0;
        }
    }
    if (auto* b = qobject_cast<QAbstractButton*>(c)) {
        switch (msg) {
        case WM_SETTEXT:
            b->setText(toHost(text));
            return 1;
        case WM_GETTEXT:
            return copyOut(b->text(), wp, lp);
        case BM_GETCHECK:
            // Only a three-state box can answer "indeterminate"; other buttons are simply on or
            // off.
            if (auto* cb = qobject_cast<QCheckBox*>(b); cb && cb->isTristate())
                return cb->checkState() == Qt::PartiallyChecked ? BST_INDETERMINATE
                                                                : (cb->isChecked() ? 1 : 0);
            return b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
        case BM_SETCHECK:
            if (auto* cb = qobject_cast<QCheckBox*>(b); cb && wp == BST_INDETERMINATE) {
                // A two-state box becomes a three-state one here and stays so afterwards.
                cb->setTristate(true);
                cb->setCheckState(Qt::PartiallyChecked);
            } else {
                // Changing the state from code doesn't emit clicked. No BN_CLICKED is sent, and
                // the other radio buttons of the group aren't cleared, so the caller has to clear
                // them.
                b->setChecked(wp != 0);
            }
            return 0;
        case BM_SETSTATE:
            b->setDown(wp != 0);
            return 0;
        case BM_GETSTATE:
            // Bit 0 tells whether the button is checked and bit 2 whether it is held down: checked
            // and held gives 5.
            return (b->isChecked() ? 1 : 0) | (b->isDown() ? 4 : 0);
        case BM_SETSTYLE: {
            // An owner-drawn button is painted by its control object (its DrawItem).
            b->setProperty("zvOwnerDraw", (wp & 0x0F) == BS_OWNERDRAW);
            // The new style also decides who is the default button: any kind but BS_DEFPUSHBUTTON
            // takes that role away.
            if (auto* pb = qobject_cast<QPushButton*>(b))
                pb->setDefault((wp & 0x0F) == BS_DEFPUSHBUTTON);
            if (lp)
                b->update();
            return 0;
        }
        default:
            return 0;
        }
    }
    if (auto* e = qobject_cast<QLineEdit*>(c)) {
        switch (msg) {
        case WM_SETTEXT:
            e->setText(toHost(text));
            return 1;
        case WM_GETTEXT:
            return copyOut(e->text(), wp, lp);
        case WM_GETTEXTLENGTH:
            return LRESULT(fromHost(e->text()).size());
        case EM_LIMITTEXT:
            // A limit of 0 lifts the restriction to 32767, which is Qt's own default.
            e->setMaxLength(wp ? int(wp) : 32767);
            return 0;
        case EM_SETSEL:
            // The message gives start and end while Qt wants start and length: 2 in the low word
            // and 5 in the high word select three characters from position 2.
            e->setSelection(LOWORD(lp), HIWORD(lp) - LOWORD(lp));
            return 0;
        case EM_GETMODIFY:
            return e->isModified();
        case EM_SETMODIFY:
            e->setModified(wp != 0);
            return 0;
        case EM_SETREADONLY:
            e->setReadOnly(wp != 0);
            return 1;
        default:
            return 0;
        }
    }
    if (auto* e = qobject_cast<QPlainTextEdit*>(c)) {
        switch (msg) {
        case WM_SETTEXT:
            e->setPlainText(toHost(text));
            return 1;
        case WM_GETTEXT:
            return copyOut(e->toPlainText(), wp, lp);
        case WM_GETTEXTLENGTH:
            return LRESULT(fromHost(e->toPlainText()).size());
        default:
            return 0;
        }
    }
    if (auto* lb = qobject_cast<QListWidget*>(c)) {
        // Only the low 16 bits count, read as signed, so that 0xFFFF arrives as -1. Several
        // messages below give -1 a meaning of its own.
        const int index = int(int16_t(wp));
        switch (msg) {
        case LB_ADDSTRING:
            lb->addItem(toHost(text));
            return lb->count() - 1;
        case LB_INSERTSTRING: {
            // An index of -1 or one past the end appends. The position actually used is returned.
            const int at = index < 0 || index > lb->count() ? lb->count() : index;
            lb->insertItem(at, toHost(text));
            return at;
        }
        case LB_DELETESTRING:
            if (index < 0 || index >= lb->count())
                return LB_ERR;
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete lb->takeItem(index);
            return lb->count();
        case LB_RESETCONTENT:
            lb->clear();
            return 0;
        case LB_GETCOUNT:
            return lb->count();
        case LB_SETCURSEL:
            if (index < 0 || index >= lb->count()) {
                // An index out of range, -1 included, clears the current row and still reports
                // LB_ERR.
                lb->setCurrentRow(-1);
                return LB_ERR;
            }
            lb->setCurrentRow(index);
            return index;
        case LB_GETCURSEL:
            return lb->currentRow() < 0 ? LB_ERR : lb->currentRow();
        // Lists of many selections: LB_SETSEL selects (wParam 1) or deselects the item of
        // lParam, every item for -1.
        // One selection call a range: Qt keeps each call as a range of its own and its
        // lookups walk them all, so item by item a long list would take quadratic time.
        case LB_SETSEL: {
            const int item = int(lp);
            if (item < -1 || item >= lb->count())
                return LB_ERR;
            // An empty list accepts -1 as "every item" but has no rows to build a range from.
            if (lb->count() > 0)
                selectRows(lb, item < 0 ? 0 : item, item < 0 ? lb->count() - 1 : item, wp != 0);
            return 0;
        }
        // wParam the count, lParam the items: the selection becomes exactly those.
        case LB_SETSELITEMS: {
            // With a null pointer the range is empty whatever the count says, and the selection is
            // then cleared.
            std::vector<int> items(reinterpret_cast<const int*>(lp),
                                   reinterpret_cast<const int*>(lp) + (lp ? wp : 0));
            std::sort(items.begin(), items.end());
            // After sorting, the first and last items are enough to check them all. One bad item
            // refuses the whole request and leaves the selection as it was.
            if (!items.empty() && (items.front() < 0 || items.back() >= lb->count()))
                return LB_ERR;
            QItemSelection selection;
            for (size_t i = 0; i < items.size();) {
                size_t last = i;
                // Joins neighbouring rows into one range, with duplicates allowed by the <= test:
                // 2, 3, 3, 5 becomes the ranges 2 to 3 and 5 to 5.
                while (last + 1 < items.size() && items[last + 1] <= items[last] + 1)
                    ++last;
                selection.select(lb->model()->index(items[i], 0),
                                 lb->model()->index(items[last], 0));
                i = last + 1;
            }
            // Old selection and new ranges are exchanged in a single call.
            lb->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
            return 0;
        }
        case LB_GETSEL:
            if (index < 0 || index >= lb->count())
                return LB_ERR;
            return lb->item(index)->isSelected() ? 1 : 0;
        case LB_GETSELCOUNT:
            return LRESULT(selectedRows(lb).size());
        case LB_GETSELITEMS: {
            int* out = reinterpret_cast<int*>(lp);
            const std::vector<int> rows = selectedRows(lb);
            int n = 0;
            // Writes at most wParam rows and returns how many were written; a null array gives 0.
            for (; out && n < int(rows.size()) && n < int(wp); ++n)
                out[n] = rows[size_t(n)];
            return n;
        }
        case LB_GETTEXT:
            if (index < 0 || index >= lb->count() || !lp)
                return LB_ERR;
            // The message has no buffer size, so 256 bytes are assumed: at most 255 of text and
            // the closing zero. The caller's buffer must have room for that.
            return copyOut(lb->item(index)->text(), 256, lp);
        case LB_GETTEXTLEN:
            if (index < 0 || index >= lb->count())
                return LB_ERR;
            return LRESULT(fromHost(lb->item(index)->text()).size());
        case LB_SETITEMDATA:
            if (index < 0 || index >= lb->count())
                return LB_ERR;
            // The value is kept as a plain integer. If it is a pointer, the list neither owns nor
            // frees what it points to, and an item that was never given one reads as 0.
            lb->item(index)->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(lp));
            return 0;
        case LB_GETITEMDATA:
            if (index < 0 || index >= lb->count())
                return LB_ERR;
            return LRESULT(lb->item(index)->data(Qt::UserRole).toLongLong());
        case LB_SETTABSTOPS: {
            // Stops come in dialog units of the list's dialog; no stops means every 32.
            TDialog* dlg = dynamic_cast<TDialog*>(TWindow::FromWidget(lb->window()));
            // Without a dialog there are no base units, so a fixed 3 / 2 ratio serves: 32 units
            // become 48 pixels.
            auto px = [dlg](int du) {
                return dlg ? dlg->DialogUnitsToPixels(du, 0).cx : du * 3 / 2;
            };
            std::vector<int> stops;
            const int* in = reinterpret_cast<const int*>(lp);
            for (int i = 0; in && i < int(wp); ++i)
                stops.push_back(px(in[i]));
            // A single stop is not a position but a step that repeats across the line, which is
            // why the delegate then gets an empty list of stops. With several stops, or none, the
            // step is 32 units and applies beyond the last one.
            const int every = wp == 1 && in ? px(in[0]) : px(32);
            QAbstractItemDelegate* old = lb->itemDelegate();
            lb->setItemDelegate(
                new TTabStopDelegate(wp == 1 ? std::vector<int>{} : stops, every, lb));
            // Setting a delegate doesn't free the previous one. It is deleted only if this list
            // owns it, and later, when control is back in the event loop.
            if (old && old->parent() == lb)
                old->deleteLater();
            lb->viewport()->update();
            return 1;
        }
        case LB_SETITEMHEIGHT:
            if (lp <= 0 || lp > 255)
                return LB_ERR;
            // The height is kept as a property, and the items are laid out again so that the new
            // value can take effect.
            lb->setProperty("zvItemHeight", int(lp));
            lb->doItemsLayout();
            lb->viewport()->update();
            return 0;
        case LB_GETITEMHEIGHT:
            // Until a height has been set, the answer is the natural height of the first row.
            return lb->property("zvItemHeight").isValid() ? lb->property("zvItemHeight").toInt()
                                                          : lb->sizeHintForRow(0);
        case LB_SETCOLUMNWIDTH:
            lb->setProperty("zvColumnWidth", int(wp));
            lb->doItemsLayout();
            return 0;
        case LB_SETCARETINDEX:
            if (index < 0 || index >= lb->count())
                return LB_ERR;
            // NoUpdate moves the current row and leaves the selection alone.
            lb->setCurrentRow(index, QItemSelectionModel::NoUpdate);
            return 0;
        case LB_GETCARETINDEX:
            return lb->currentRow();
        case LB_GETTOPINDEX:
            // The top row is the one found at pixel (1, 1) of the list; 0 is returned if there is
            // no item there.
            return lb->indexAt(QPoint(1, 1)).row() < 0 ? 0 : lb->indexAt(QPoint(1, 1)).row();
        default:
            return 0;
        }
    }
    if (auto* cb = qobject_cast<QComboBox*>(c)) {
        const int index = int(int16_t(wp));
        switch (msg) {
        case WM_SETTEXT:
            // A list-only combo box ignores the text, though the result is 1 either way.
            if (cb->isEditable())
                cb->setEditText(toHost(text));
            return 1;
        case WM_GETTEXT:
            return copyOut(cb->currentText(), wp, lp);
        case CB_ADDSTRING:
            cb->addItem(toHost(text));
            return cb->count() - 1;
        case CB_INSERTSTRING: {
            const int at = index < 0 || index > cb->count() ? cb->count() : index;
            cb->insertItem(at, toHost(text));
            return at;
        }
        case CB_DELETESTRING:
            if (index < 0 || index >= cb->count())
                return CB_ERR;
            cb->removeItem(index);
            return cb->count();
        case CB_RESETCONTENT:
            cb->clear();
            return 0;
        case CB_GETCOUNT:
            return cb->count();
        case CB_SETCURSEL:
            // An index out of range removes the choice and returns CB_ERR. No CBN_SELCHANGE
            // follows from here, since that is tied to a signal for the user's choices.
            cb->setCurrentIndex(index < 0 || index >= cb->count() ? -1 : index);
            return cb->currentIndex() < 0 ? CB_ERR : cb->currentIndex();
        case CB_GETCURSEL:
            return cb->currentIndex() < 0 ? CB_ERR : cb->currentIndex();
        case CB_GETLBTEXT:
            if (index < 0 || index >= cb->count() || !lp)
                return CB_ERR;
            // As with list boxes, the caller's buffer must hold up to 256 bytes.
            return copyOut(cb->itemText(index), 256, lp);
        case CB_GETLBTEXTLEN:
            if (index < 0 || index >= cb->count())
                return CB_ERR;
            return LRESULT(fromHost(cb->itemText(index)).size());
        case CB_SETITEMDATA:
            if (index < 0 || index >= cb->count())
                return CB_ERR;
            cb->setItemData(index, QVariant::fromValue<qlonglong>(lp));
            return 0;
        case CB_GETITEMDATA:
            if (index < 0 || index >= cb->count())
                return CB_ERR;
            return LRESULT(cb->itemData(index).toLongLong());
        case CB_LIMITTEXT:
            // Only an editable combo box has a line edit to limit.
            if (cb->lineEdit())
                cb->lineEdit()->setMaxLength(wp ? int(wp) : 32767);
            return 1;
        default:
            return 0;
        }
    }
    if (auto* g = qobject_cast<QGroupBox*>(c)) {
        if (msg == WM_SETTEXT) {
            g->setTitle(AnsiToQString(text ? text : ""));
            return 1;
        }
        if (msg == WM_GETTEXT)
            return copyOut(g->title(), wp, lp);
        if (msg == WM_GETTEXTLENGTH)
            return LRESULT(QStringToAnsi(g->title()).size());
        return 0;
    }
    // Any other widget, such as a dialog's host, keeps its text as the window title.
    if (msg == WM_SETTEXT) {
        c->setWindowTitle(toHost(text));
        return 1;
    }
    if (msg == WM_GETTEXT)
        return copyOut(c->windowTitle(), wp, lp);
    return 0;
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TDialog, TWindow)
    EV_COMMAND(IDOK, CmOk),
    EV_COMMAND(IDCANCEL, CmCancel),
END_RESPONSE_TABLE;
// clang-format on

TDialog::TDialog(TWindow* parent, uint16_t resId) : TWindow(parent), resId_(resId) {
    // A default for dialogs from resources. The frame and title bar boxes follow the style in the
    // template, which CreateHost reads.
    Attr.Style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
}

TDialog::TDialog(TWindow* parent, TDialogDescription description)
    : TWindow(parent), resId_(0),
      description_(std::make_unique<TDialogDescription>(std::move(description))) {
    Attr.Style = description_->style;
}

TDialog::~TDialog() {
    // The host may outlive this object, so it must forget it before any further event arrives.
    if (auto* h = dynamic_cast<THostDialog*>(HostWidget()))
        h->Orphan();
}

QWidget* TDialog::CreateHost(QWidget* parentWidget) {
    // A run-time template reads as a resource one for as long as the controls are built.
    TResDialog runtime{};
    // The resource structures hold bare pointers, into this vector and into the strings of
    // description_. The vector must last until BuildControls returns, and the loop takes each
    // control by reference because the text pointers of a copy would dangle.
    std::vector<TResControl> runtimeControls;
    if (const TDialogDescription* d = description_.get()) {
        for (const TDialogDescription::TControl& c : d->controls)
            runtimeControls.push_back(
                {c.className.c_str(), c.text.c_str(), c.id, c.style, 0, c.x, c.y, c.cx, c.cy});
        runtime = {0,
                   d->style,
                   d->x,
                   d->y,
                   d->cx,
                   d->cy,
                   d->caption.c_str(),
                   d->className.c_str(),
                   d->fontName.c_str(),
                   d->fontSize,
                   runtimeControls.data(),
                   uint16_t(runtimeControls.size())};
    }
    const TResDialog* tpl = description_ ? &runtime : FindResDialog(resId_);
    // Without a template there is no host. This is checked before the widget is made, so nothing
    // has to be undone.
    if (!tpl)
        return nullptr;
    // Dialogs are top-level windows over the nearest top-level window of the parent.
    auto* host = new THostDialog(this, parentWidget ? parentWidget->window() : nullptr);
    host->setModal(modal_);
    QFont font = QApplication::font();
    // A font size or name missing from the template leaves that part of the application's font in
    // place.
    if (tpl->fontSize)
        font.setPointSize(tpl->fontSize);
    if (tpl->fontName && *tpl->fontName)
        font.setFamily(QString::fromLatin1(tpl->fontName));
    host->setFont(font);
    QFontMetrics fm(font);
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The horizontal base unit is the average width of the 52 letters, with 26 added to round to
    // the nearest pixel: 390 pixels give (390 + 26) / 52 = 8. Both base units must be set before
    // any call of DialogUnitsToPixels below.
    baseX_ = (fm.horizontalAdvance(alphabet) + 26) / 52;
    baseY_ = fm.height();
    if (tpl->className && qstricmp(tpl->className, "BorDlg_Gray") == 0) {
        QPalette pal = host->palette();
        pal.setColor(QPalette::Window, QColor(192, 192, 192));
        pal.setColor(QPalette::Button, QColor(192, 192, 192));
        host->setPalette(pal);
        host->setAutoFillBackground(true);
    }
    const TSize size = DialogUnitsToPixels(tpl->cx, tpl->cy);
    host->setFixedSize(size.cx, size.cy);
    // A title set on the dialog object takes precedence over the template's caption.
    host->setWindowTitle(
        AnsiToQString(title_.empty() ? (tpl->caption ? tpl->caption : "") : title_));
    if (!(tpl->style & WS_CAPTION)) {
        // Window flags are settled before the dialog is shown, because Qt hides a window when they
        // change. Qt::Dialog in the other branch keeps the host a window of its own although it
        // has a parent.
        host->setWindowFlag(Qt::FramelessWindowHint, true);
    } else {
        // The title bar has the boxes the template's style asks for: most dialogs only close.
        Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (tpl->style & WS_SYSMENU)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (tpl->style & WS_MINIMIZEBOX)
            flags |= Qt::WindowMinimizeButtonHint;
        if (tpl->style & WS_MAXIMIZEBOX)
            flags |= Qt::WindowMaximizeButtonHint;
        host->setWindowFlags(flags);
    }
    BuildControls(host, *tpl);
    return host;
}

TSize TDialog::DialogUnitsToPixels(int x, int y) const {
    // A base unit is 4 dialog units wide and 8 high. With a base of 7 by 15 pixels, 50 by 14 units
    // become 350 / 4 = 87 and 210 / 8 = 26 pixels, rounded down. The result is meaningful only
    // after CreateHost has measured the font.
    return {x * baseX_ / 4, y * baseY_ / 8};
}

int TDialog::TextHeightForWidth(int id, int width) const {
    QWidget* c = reinterpret_cast<QWidget*>(GetDlgItem(id));
    if (auto* label = qobject_cast<QLabel*>(c))
        return label->heightForWidth(width) >= 0 ? label->heightForWidth(width)
                                                 : label->sizeHint().height();
    return c ? c->sizeHint().height() : 0;
}

void TDialog::GrowAround(int id, int dx, int dy) {
    QWidget* host = HostWidget();
    QWidget* target = reinterpret_cast<QWidget*>(GetDlgItem(id));
    if (!host || !target || (dx <= 0 && dy <= 0))
        return;
    // A negative amount counts as zero, so the dialog can grow in one direction but never shrinks.
    dx = std::max(dx, 0), dy = std::max(dy, 0);
    const QRect t = target->geometry();
    for (QWidget* c : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        QRect r = c->geometry();
        // The target and every control that encloses it, such as a frame, grow by the full amount.
        if (c == target || (r.contains(t) && r != t)) {
            r.setSize(r.size() + QSize(dx, dy));
        } else if (r.top() >= t.bottom()) {
            // Controls below move down. One that spans the target's width is widened too, while a
            // narrower one shifts by half the extra width, so a centred button stays centred.
            // Growing by 40 by 20 moves a button from (80, 60) to (100, 80).
            r.translate(0, dy);
            if (r.left() <= t.left() && r.right() >= t.right())
                r.setWidth(r.width() + dx);
            else
                r.translate(dx / 2, 0);
        } else {
            continue; // beside it (the icon of a message box)
        }
        c->setGeometry(r);
    }
    // The host grows by the same amount, as its size is fixed and would cut off the moved
    // controls.
    host->setFixedSize(host->size() + QSize(dx, dy));
}

void TDialog::BuildControls(QWidget* host, const TResDialog& tpl) {
    QWidget* firstFocus = nullptr;
    int radioGroup = 0;
    for (uint16_t i = 0; i < tpl.count; ++i) {
        const TResControl& rc = tpl.controls[i];
        const char* cls = rc.className ? rc.className : "STATIC";
        const QString text = AnsiToQString(rc.text ? rc.text : "");
        const uint32_t style = rc.style;
        // Each control with WS_GROUP starts a new group. The running number is what the radio
        // buttons below remember.
        if (style & WS_GROUP)
            ++radioGroup;
        QWidget* w = nullptr;
        if (ClassIs(cls, "BUTTON", "BorBtn") || ClassIs(cls, "BorCheck", "BorRadio")) {
            // The low four bits hold the kind of button; the flags above them are separate.
            const uint32_t kind = style & 0x0F;
            if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE ||
                kind == BS_AUTO3STATE) {
                auto* b = new QCheckBox(text, host);
                b->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
                QObject::connect(b, &QCheckBox::clicked, [b] { Notify(b, BN_CLICKED); });
                w = b;
            } else if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) {
                // Radio buttons exclude each other within their group (from one control
                // with WS_GROUP to the next), as the window system groups them.
                auto* b = new QRadioButton(text, host);
                // Qt's own exclusion would take in every radio button of the dialog, since they
                // all have the same parent.
                b->setAutoExclusive(false);
                b->setProperty("zvRadioGroup", radioGroup);
                QObject::connect(b, &QRadioButton::clicked, [b, host] {
                    // With Qt's exclusion off, clicking a checked button would uncheck it, so it
                    // is set again. The rest of the group is cleared before Notify, so a handler
                    // for BN_CLICKED sees the final state.
                    b->setChecked(true);
                    const QVariant g = b->property("zvRadioGroup");
                    for (QRadioButton* o :
                         host->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
                        if (o != b && o->property("zvRadioGroup") == g)
                            o->setChecked(false);
                    Notify(b, BN_CLICKED);
                });
                w = b;
            } else if (kind == BS_GROUPBOX) {
                w = new QGroupBox(text, host);
                // A group box is a sibling of the controls drawn inside it and not their parent,
                // so it must let the mouse through to them.
                w->setAttribute(Qt::WA_TransparentForMouseEvents);
            } else {
                auto* b = new QPushButton(text, host);
                // In a QDialog a push button would otherwise become the default as soon as it gets
                // the focus. Only the template decides that here.
                b->setAutoDefault(false);
                if (kind == BS_DEFPUSHBUTTON) {
                    b->setDefault(true);
                    if (!firstFocus)
                        firstFocus = b;
                }
                QObject::connect(b, &QPushButton::clicked, [b] { Notify(b, BN_CLICKED); });
                w = b;
            }
        } else if (ClassIs(cls, "STATIC", "BorStatic")) {
            auto* l = new QLabel(text, host);
            // Statics use five bits for their kind, one more than buttons.
            const uint32_t kind = style & 0x1F;
            if (kind == SS_CENTER)
                l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
            else if (kind == SS_RIGHT)
                l->setAlignment(Qt::AlignRight | Qt::AlignTop);
            else if (kind == SS_ICON)
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            else
                l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            if (kind != SS_ICON && kind != SS_SIMPLE && kind != SS_LEFTNOWORDWRAP)
                l->setWordWrap(true);
            // '&' marks a mnemonic unless the static says otherwise.
            if (style & SS_NOPREFIX)
                l->setTextFormat(Qt::PlainText);
            else
                l->setText(QString(text)
                               .replace(QStringLiteral("&&"), QStringLiteral("\x01"))
                               .remove(QLatin1Char('&'))
                               .replace(QLatin1Char('\x01'), QLatin1Char('&')));
            // Plain text keeps Qt from reading markup in a caption. After the replacement above,
            // "Save && &Exit" reads "Save & Exit": the doubled sign is parked as \x01 while the
            // single ones are removed.
            l->setTextFormat(Qt::PlainText);
            if (kind == SS_BLACKFRAME || kind == SS_GRAYFRAME || kind == SS_WHITEFRAME) {
                l->setFrameShape(QFrame::Box);
            } else if (kind == SS_BLACKRECT || kind == SS_GRAYRECT || kind == SS_WHITERECT) {
                l->setAutoFillBackground(true);
                QPalette pal = l->palette();
                pal.setColor(QPalette::Window,
                             kind == SS_BLACKRECT
                                 ? Qt::black
                                 : (kind == SS_GRAYRECT ? QColor(128, 128, 128) : Qt::white));
                l->setPalette(pal);
            }
            w = l;
        } else if (ClassIs(cls, "EDIT")) {
            if (style & ES_MULTILINE) {
                auto* e = new QPlainTextEdit(host);
                e->setPlainText(text);
                e->setReadOnly(style & ES_READONLY);
                // Connected after the first text is set, so filling in the template's text sends
                // no EN_CHANGE. Later changes do, including those made by WM_SETTEXT.
                QObject::connect(e, &QPlainTextEdit::textChanged, [e] { Notify(e, EN_CHANGE); });
                w = e;
            } else {
                auto* e = new QLineEdit(text, host);
                e->setReadOnly(style & ES_READONLY);
                if (style & ES_PASSWORD)
                    e->setEchoMode(QLineEdit::Password);
                // textEdited reports only what the user types, so WM_SETTEXT on a single-line edit
                // sends no EN_CHANGE, unlike on a multi-line one.
                QObject::connect(e, &QLineEdit::textEdited, [e] { Notify(e, EN_CHANGE); });
                w = e;
            }
        } else if (ClassIs(cls, "LISTBOX")) {
            w = MakeListWidget(host, style);
        } else if (ClassIs(cls, "COMBOBOX")) {
            auto* cb = new QComboBox(host);
            const uint32_t kind = style & 0x03;
            // Simple and drop-down boxes take typed text; the drop-down list offers only its
            // items.
            cb->setEditable(kind == CBS_SIMPLE || kind == CBS_DROPDOWN);
            QObject::connect(cb, QOverload<int>::of(&QComboBox::activated),
                             [cb](int) { Notify(cb, CBN_SELCHANGE); });
            w = cb;
        } else if (ClassIs(cls, "SCROLLBAR")) {
            w = new QScrollBar((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, host);
        } else if (ClassIs(cls, "BorShade")) {
            w = new TShadeWidget(style, host);
        } else {
            // A class the layer does not know: an empty frame keeps its place.
            w = new QLabel(host);
        }
        // Notify reads this number to tell the dialog which control spoke.
        w->setProperty("zvCtrlId", int(rc.id));
        const TSize pos = DialogUnitsToPixels(rc.x, rc.y);
        const TSize sz = DialogUnitsToPixels(rc.cx, rc.cy);
        // A drop-down combo box's height in the template includes its list.
        const int height = qobject_cast<QComboBox*>(w)
                               ? std::max(w->sizeHint().height(), DialogUnitsToPixels(0, 12).cy)
                               : sz.cy;
        // A combo box gets the larger of its size hint and 12 dialog units as its height; with a
        // base height of 16 pixels that minimum is 24. Other controls take the height of the
        // template.
        w->setGeometry(pos.cx, pos.cy, sz.cx, height);
        w->setEnabled(!(style & WS_DISABLED));
        w->setVisible(style & WS_VISIBLE);
        // Without WS_TABSTOP a button still takes the focus by a click, and the remaining kinds
        // take none. Edits, lists and combo boxes keep Qt's policy, as they are of little use
        // without the keyboard.
        if (!(style & WS_TABSTOP) && !qobject_cast<QLineEdit*>(w) &&
            !qobject_cast<QListWidget*>(w) && !qobject_cast<QComboBox*>(w) &&
            !qobject_cast<QPlainTextEdit*>(w))
            w->setFocusPolicy(qobject_cast<QAbstractButton*>(w) ? Qt::ClickFocus : Qt::NoFocus);
        // The first enabled tab stop gets the focus, unless a default button that came earlier has
        // claimed it.
        if (!firstFocus && (style & WS_TABSTOP) && !(style & WS_DISABLED))
            firstFocus = w;
    }
    // Shaded frames lie behind the controls they surround.
    for (QWidget* c : host->findChildren<TShadeWidget*>(Qt::FindDirectChildrenOnly))
        c->lower();
    if (firstFocus)
        firstFocus->setFocus();
}

bool TDialog::Create() {
    // Calling this for a dialog that already exists succeeds and builds nothing.
    if (IsCreated())
        return true;
    if (!TWindow::Create())
        return false;
    return true;
}

int TDialog::Execute() {
    // Set before Create, because CreateHost passes it to the host and EndDialog chooses by it how
    // to close.
    modal_ = true;
    // The keys go back where they were when the dialog ends, whoever owns it.
    TFocusKeeper keeper(ParentWidget());
    if (!Create())
        return -1;
    auto* host = static_cast<QDialog*>(HostWidget());
    // Modal to its owner alone, as the window system disables only the owner: other
    // top-level windows (a viewer the dialog opened) keep working.
    host->setWindowModality(host->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // Preset, so that a loop ending without EndDialog counts as cancelled.
    result_ = IDCANCEL;
    host->exec();
    const int r = result_;
    // The host is destroyed only here, after exec has returned, and never from a handler running
    // inside its loop.
    Destroy(r);
    return r;
}

void TDialog::EndDialog(int retVal) {
    result_ = retVal;
    if (auto* host = static_cast<QDialog*>(HostWidget())) {
        // A modal dialog only leaves its loop here, and Execute does the destroying. A modeless
        // one has no such caller and is destroyed at once. Without a host just the result is
        // recorded.
        if (modal_)
            host->done(retVal);
        else
            Destroy(retVal);
    }
}

void TDialog::CloseWindow(int retVal) {
    // CanClose comes first: if it refuses, the dialog stays open and the transfer buffer is
    // untouched. The data is fetched while the controls still exist, before EndDialog may destroy
    // them.
    if (CanClose()) {
        TransferData(tdGetData);
        EndDialog(retVal);
    }
}

void TDialog::SetupWindow() {
    TWindow::SetupWindow();
    // Runs after the base class's setup and fills the controls from the buffer, the counterpart of
    // the transfer in CloseWindow.
    TransferData(tdSetData);
}

unsigned TDialog::TransferData(TTransferDirection direction) {
    // A dialog without a transfer buffer moves no data and reports 0.
    if (!transferBuffer_)
        return 0;
    return TransferChildren(*this, transferBuffer_, direction);
}

void TDialog::Destroy(int retVal) {
    result_ = retVal;
    // The host is cut off first, so that events during its destruction don't reach the dialog.
    if (auto* h = dynamic_cast<THostDialog*>(HostWidget()))
        h->Orphan();
    TWindow::Destroy(retVal);
}

void TDialog::CmOk() {
    CloseWindow(IDOK);
}
void TDialog::CmCancel() {
    // Cancelling asks no CanClose and copies nothing back, so the buffer keeps the values from
    // before the dialog.
    EndDialog(IDCANCEL);
}

LRESULT TDialog::EvCommand(UINT id, HWND hWndCtl, uint16_t notify) {
    return TWindow::EvCommand(id, hWndCtl, notify);
}

LRESULT TDialog::SendDlgItemMessage(int id, UINT msg, WPARAM wp, LPARAM lp) {
    return ::SendMessage(GetDlgItem(id), msg, wp, lp);
}
