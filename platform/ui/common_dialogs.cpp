/*
 * Runs the host toolkit's file, font, colour, print and page set-up dialogs as the host windows of
 * TDialog objects. MakeHost of the concrete class builds the host widget from data_, and
 * CreateHost adds the title and the Help button. When the host ends, its done() calls HostDone,
 * where results are written to data_, and then EndDialog with IDOK or IDCANCEL. After a cancel
 * HostDone returns before it writes anything. The host can outlive its dialog object, so the
 * destructor cuts the link between them.
 */
#include "platform/ui/common_dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>

#include "platform/ui/host_widget.h"

void MessageBeep(UINT) {
    QApplication::beep();
}

// Lets the host dialogs reach the dialog object's private side.
class TCommonDialogBridge {
public:
    static void Done(TCommonDialog* d, bool accepted) { d->HostDone(accepted); }
};

namespace {

// For hosts that need no preparation. THostCommon calls BeforeAccept(this), and overload
// resolution prefers the QFileDialog version for the file dialog, as the nearer base class.
void BeforeAccept(QDialog*) {}

// Names typed as a quoted list are the choice as typed: the host's view selects, as they are
// typed, only the names its filter shows, and would take those alone. Without that selection
// the host reads the list itself (and checks that each name exists).
void BeforeAccept(QFileDialog* d) {
    // The edit is found by the object name the toolkit gives it; if there is none, accepting goes
    // on unchanged. A quote matters only where several files may be chosen, as in "a.txt" "b.txt".
    auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (d->fileMode() != QFileDialog::ExistingFiles || !edit || !edit->text().contains('"'))
        return;
    for (QAbstractItemView* view : d->findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            view->selectionModel()->clearSelection();
}

// A host dialog of the window system inside a TDialog: its end (OK, Cancel, Escape, the
// close box) ends the dialog object, and messages posted to the dialog reach it.
template <class Base> class THostCommon : public Base {
public:
    template <class... A>
    explicit THostCommon(TCommonDialog* dlg, A&&... args)
        : Base(std::forward<A>(args)...), dlg_(dlg) {}
    // Called when the dialog object goes away; from then on done() and event() act as the plain
    // host's.
    void Orphan() { dlg_ = nullptr; }
    void accept() override {
        // Has to come first: the file dialog's accept() reads the selection that this may clear.
        BeforeAccept(this);
        Base::accept();
    }
    // Reports to the dialog object instead of closing the host directly. HostDone runs before
    // EndDialog because it reads the choice from the host's widgets. If ending the dialog leads
    // back here, ending_ sends that inner call to the toolkit's done(), so the result is reported
    // once and the recursion stops.
    void done(int r) override {
        if (dlg_ && !ending_) {
            ending_ = true;
            TCommonDialog* d = dlg_;
            TCommonDialogBridge::Done(d, r == QDialog::Accepted);
            d->EndDialog(r == QDialog::Accepted ? IDOK : IDCANCEL);
            ending_ = false;
            return;
        }
        Base::done(r);
    }

protected:
    bool event(QEvent* e) override {
        // A posted message that THostBridge does not take falls through to the host's own event
        // handling.
        if (dlg_ && e->type() == TPostedMessageEvent::EventType() &&
            THostBridge::Event(dlg_, this, e))
            return true;
        return Base::event(e);
    }

private:
    TCommonDialog* dlg_;
    bool ending_ = false;
};

QString HostPath(const std::string& path) {
    return QString::fromStdString(path); // host paths are UTF-8 bytes
}
// The reverse of HostPath: toStdString gives UTF-8, so a path survives the round trip. Titles and
// filter texts go through the ANSI conversion instead.
std::string PathOf(const QString& s) {
    return s.toStdString();
}

// Adds a Help button that sends command 1038 to the dialog, when it answers that command.
void AddHelpButton(QDialog* host, TDialog* dlg) {
    if (!dlg->HasCommandHandler(1038))
        return;
    // A host without a button box gets no Help button.
    if (auto* box = host->findChild<QDialogButtonBox*>()) {
        QPushButton* help = box->addButton(QDialogButtonBox::Help);
        QObject::connect(help, &QPushButton::clicked, [dlg] {
            dlg->SendMessage(WM_COMMAND, 1038, MakeCommandLParam(nullptr, BN_CLICKED));
        });
    }
}

} // namespace

// ---------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TCommonDialog, TDialog)
EV_COMMAND(IDOK, CmHostOk), END_RESPONSE_TABLE;

TCommonDialog::TCommonDialog(TWindow* parent, uint16_t templateId, const char* title)
    : TDialog(parent, templateId) {
    if (title)
        title_ = title;
}

TCommonDialog::~TCommonDialog() {
    // The host may outlive the object by a moment (it is deleted later).
    if (QWidget* h = HostWidget()) {
        // The THostCommon instances share no base class that declares Orphan(), so each kind is
        // tried in turn. A new kind of host needs its own branch here, or it would keep a pointer
        // to the destroyed object.
        if (auto* f = dynamic_cast<THostCommon<QFileDialog>*>(h))
            f->Orphan();
        else if (auto* fd = dynamic_cast<THostCommon<QFontDialog>*>(h))
            fd->Orphan();
        else if (auto* c = dynamic_cast<THostCommon<QColorDialog>*>(h))
            c->Orphan();
        else if (auto* p = dynamic_cast<THostCommon<QPrintDialog>*>(h))
            p->Orphan();
        else if (auto* s = dynamic_cast<THostCommon<QPageSetupDialog>*>(h))
            s->Orphan();
    }
}

QWidget* TCommonDialog::CreateHost(QWidget* parentWidget) {
    // The host is parented to the top-level window around the parent widget. MakeHost may return
    // null, as TPrintDialog does without a printer, and the null is passed on. An empty title
    // leaves the host's own caption.
    QDialog* host = MakeHost(parentWidget ? parentWidget->window() : nullptr);
    if (host && !title_.empty())
        host->setWindowTitle(AnsiToQString(title_));
    if (host)
        AddHelpButton(host, this);
    return host;
}

// Sends an IDOK command the way of the host's own OK: accept() runs the host's checks, and only if
// they pass does done() end the dialog.
void TCommonDialog::CmHostOk() {
    if (auto* h = Host<QDialog>())
        h->accept();
}

// ---------------------------------------------------------------------------------------

TOpenSaveDialog::TData::TData(uint32_t flags, const char* filter, const char*,
                              const char* initialDir, const char* defExt)
    : Flags(flags), InitialDir(initialDir ? initialDir : ""), DefExt(defExt ? defExt : "") {
    SetFilter(filter);
}

// Splits "Text|*.txt|All|*.*|" at the bars into the pairs (Text, *.txt) and (All, *.*). The
// closing bar is optional. Empty parts between bars are kept, so the pairs stay in step.
void TOpenSaveDialog::TData::SetFilter(const char* filter) {
    Filter.clear();
    if (!filter)
        return;
    std::vector<std::string> parts;
    std::string cur;
    for (const char* p = filter; *p; ++p) {
        if (*p == '|') {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur += *p;
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    // Stops before an unpaired last part: "Text|*.txt|All" yields one pair and drops "All".
    for (size_t i = 0; i + 1 < parts.size(); i += 2)
        Filter.emplace_back(parts[i], parts[i + 1]);
}

// Turns the pair ("Logs (*.log)", "*.log;*.txt") into "Logs (*.log *.txt)". The order of
// data.Filter is kept, since FilterIndex counts in it.
std::vector<std::string> TOpenSaveDialog::HostFilters(const TData& data) {
    std::vector<std::string> out;
    for (const auto& [desc, patterns] : data.Filter) {
        // The host reads the patterns from the parentheses at the end, blank-separated.
        std::string d = desc;
        // Patterns already shown at the end of the description are removed, or they would appear
        // twice.
        if (!d.empty() && d.back() == ')') {
            const size_t open = d.rfind('(');
            if (open != std::string::npos)
                d.erase(open);
        }
        while (!d.empty() && d.back() == ' ')
            d.pop_back();
        std::string pats = patterns;
        for (char& c : pats)
            if (c == ';' || c == ',')
                c = ' ';
        out.push_back(d + " (" + pats + ")");
    }
    return out;
}

TOpenSaveDialog::TOpenSaveDialog(TWindow* parent, TData& data, uint16_t templateId,
                                 const char* title, bool save)
    : TCommonDialog(parent, templateId, title), data_(data), save_(save) {}

QDialog* TOpenSaveDialog::MakeHost(QWidget* parent) {
    auto* d = new THostCommon<QFileDialog>(this, parent);
    // The toolkit's own dialog is required: the name edit, the tree view and the button box are
    // looked up as child widgets, which a native dialog would not offer.
    d->setOption(QFileDialog::DontUseNativeDialog, true);
    const uint32_t f = data_.Flags;
    d->setAcceptMode(save_ ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save_ || !(f & OFN_FILEMUSTEXIST))
        d->setFileMode(QFileDialog::AnyFile);
    else
        d->setFileMode((f & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles
                                                  : QFileDialog::ExistingFile);
    // Multiple selection also applies to an open dialog without OFN_FILEMUSTEXIST, which the test
    // above had set to AnyFile.
    if (!save_ && (f & OFN_ALLOWMULTISELECT))
        d->setFileMode(QFileDialog::ExistingFiles);
    // The senses are opposite: the host asks before overwriting unless told not to, the flag asks
    // only when set.
    d->setOption(QFileDialog::DontConfirmOverwrite, !(f & OFN_OVERWRITEPROMPT));
    QStringList filters;
    for (const std::string& s : HostFilters(data_))
        filters << AnsiToQString(s);
    if (filters.isEmpty())
        filters << QStringLiteral("* (*)");
    d->setNameFilters(filters);
    // FilterIndex counts from 1; 0 or a value past the end leaves the host's default filter.
    if (data_.FilterIndex >= 1 && data_.FilterIndex <= filters.size())
        d->selectNameFilter(filters[data_.FilterIndex - 1]);
    if (!data_.DefExt.empty())
        d->setDefaultSuffix(HostPath(data_.DefExt));
    std::string dir = data_.InitialDir, name = data_.FileName;
    // A directory in FileName wins over InitialDir: "/a/b.txt" gives "/a" and "b.txt". For
    // "/b.txt" the slash is at 0, and one character is kept so that the directory is "/" and not
    // empty.
    if (const size_t slash = name.rfind('/'); slash != std::string::npos) {
        dir = name.substr(0, slash == 0 ? 1 : slash);
        name = name.substr(slash + 1);
    }
    if (!dir.empty())
        d->setDirectory(HostPath(dir));
    // A name with wildcards, such as "*.txt", is a pattern and not a file to select.
    if (!name.empty() && name.find_first_of("*?") == std::string::npos)
        d->selectFile(HostPath(name));
    // Size, type and date are shown whole (the host's fixed widths cut them short); the
    // name takes the room that is left.
    if (auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int c = 1; c < header->count(); ++c)
            header->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    }
    return d;
}

void TOpenSaveDialog::HostDone(bool accepted) {
    if (!accepted)
        return;
    auto* d = Host<QFileDialog>();
    data_.FileNames.clear();
    for (const QString& s : d->selectedFiles())
        data_.FileNames.push_back(PathOf(s));
    // FileName is the first of the chosen files; FileNames holds them all.
    data_.FileName = data_.FileNames.empty() ? std::string() : data_.FileNames.front();
    // Back to counting from 1; a filter that is not in the list leaves FilterIndex as it was.
    const int idx = d->nameFilters().indexOf(d->selectedNameFilter());
    if (idx >= 0)
        data_.FilterIndex = idx + 1;
}

// ---------------------------------------------------------------------------------------

namespace {
int ScreenDpi() {
    QScreen* s = QGuiApplication::primaryScreen();
    // 96 dots per inch stands in when there is no screen to ask.
    return s ? int(s->logicalDotsPerInchY()) : 96;
}
} // namespace

TChooseFontDialog::TChooseFontDialog(TWindow* parent, TData& data, uint16_t templateId,
                                     const char* title)
    : TCommonDialog(parent, templateId, title), data_(data) {}

QDialog* TChooseFontDialog::MakeHost(QWidget* parent) {
    auto* d = new THostCommon<QFontDialog>(this, parent);
    d->setOption(QFontDialog::DontUseNativeDialog, true);
    if (data_.Flags & CF_FIXEDPITCHONLY)
        d->setOption(QFontDialog::MonospacedFonts, true);
    TFont font(data_.LogFont);
    d->setCurrentFont(font.Host());
    return d;
}

void TChooseFontDialog::HostDone(bool accepted) {
    if (!accepted)
        return;
    // The host's own done() never runs (the dialog object ends it), so its selected font
    // is never set: the current one is the choice.
    const QFont f = Host<QFontDialog>()->currentFont();
    TFontSpec& s = data_.LogFont;
    s.face = QStringToAnsi(f.family());
    // A font sized in pixels reports a point size of -1, which is stored as 0; its height then
    // comes from the pixel size.
    s.pointSize = f.pointSize() > 0 ? f.pointSize() : 0;
    // Negative means character height. Adding 36, half of 72, rounds to the nearest pixel: 12
    // points at 96 dpi give -(1152 + 36) / 72 = -16, as the division drops the fraction.
    s.height = s.pointSize > 0 ? -(s.pointSize * ScreenDpi() + 36) / 72 : -f.pixelSize();
    // The weight is reduced to two values, so finer weights are not kept.
    s.weight = f.bold() ? 700 : 400;
    s.italic = f.italic();
    s.underline = f.underline();
}

// ---------------------------------------------------------------------------------------

TChooseColorDialog::TChooseColorDialog(TWindow* parent, TData& data, uint16_t templateId,
                                       const char* title)
    : TCommonDialog(parent, templateId, title), data_(data) {}

QDialog* TChooseColorDialog::MakeHost(QWidget* parent) {
    auto* d = new THostCommon<QColorDialog>(this, parent);
    d->setOption(QColorDialog::DontUseNativeDialog, true);
    // The toolkit keeps the custom colours once for the whole application, not per dialog, so they
    // are loaded from data_ each time a host is made.
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ToQColor(data_.CustColors[i]));
    d->setCurrentColor(ToQColor(data_.Color));
    return d;
}

void TChooseColorDialog::HostDone(bool accepted) {
    if (!accepted)
        return;
    const QColor c = Host<QColorDialog>()->selectedColor();
    data_.Color = RGB(c.red(), c.green(), c.blue());
    // Copied back because the user may have changed the custom colours too; after a cancel data_
    // keeps the earlier ones.
    for (int i = 0; i < 16; ++i) {
        const QColor k = QColorDialog::customColor(i);
        data_.CustColors[i] = RGB(k.red(), k.green(), k.blue());
    }
}

// ---------------------------------------------------------------------------------------

TPrintDialog::TPrintDialog(TWindow* parent, TData& data, uint16_t printTemplateId, uint16_t,
                           const char* title)
    : TCommonDialog(parent, printTemplateId, title), data_(data) {}

QDialog* TPrintDialog::MakeHost(QWidget* parent) {
    // Both print hosts work on the caller's printer object; without one no host is made.
    if (!data_.Printer)
        return nullptr;
    if (data_.Flags & PD_PRINTSETUP)
        return new THostCommon<QPageSetupDialog>(this, data_.Printer, parent);
    auto* d = new THostCommon<QPrintDialog>(this, data_.Printer, parent);
    // setOptions replaces the whole set, so an option not named here is off. Page range and
    // selection are added below unless the flags rule them out.
    QAbstractPrintDialog::PrintDialogOptions o = QAbstractPrintDialog::PrintToFile |
                                                 QAbstractPrintDialog::PrintShowPageSize |
                                                 QAbstractPrintDialog::PrintCollateCopies;
    if (!(data_.Flags & PD_NOPAGENUMS))
        o |= QAbstractPrintDialog::PrintPageRange;
    if (!(data_.Flags & PD_NOSELECTION))
        o |= QAbstractPrintDialog::PrintSelection;
    d->setOptions(o);
    d->setMinMax(data_.MinPage, data_.MaxPage);
    if (data_.Flags & PD_PAGENUMS)
        d->setFromTo(data_.FromPage, data_.ToPage);
    return d;
}

void TPrintDialog::HostDone(bool accepted) {
    // In set-up mode the host is a page set-up dialog, which has no print range to read, so Flags
    // and Copies stay as they were.
    if (!accepted || (data_.Flags & PD_PRINTSETUP))
        return;
    auto* d = Host<QPrintDialog>();
    // These four bits are answers and are cleared first, so that none is left from the call or an
    // earlier run. PD_PAGENUMS is also an input: MakeHost reads it to preset the range. The other
    // bits stay.
    data_.Flags &= ~uint32_t(PD_SELECTION | PD_PAGENUMS | PD_PRINTTOFILE | PD_COLLATE);
    switch (d->printRange()) {
    case QAbstractPrintDialog::Selection:
        data_.Flags |= PD_SELECTION;
        break;
    case QAbstractPrintDialog::PageRange:
        data_.Flags |= PD_PAGENUMS;
        data_.FromPage = d->fromPage();
        data_.ToPage = d->toPage();
        break;
    // For any other range neither bit is set, and FromPage and ToPage keep their earlier values.
    default:
        break;
    }
    // Counts as printing to a file only if the format is PDF and a file name is set.
    if (data_.Printer->outputFormat() == QPrinter::PdfFormat &&
        !data_.Printer->outputFileName().isEmpty())
        data_.Flags |= PD_PRINTTOFILE;
    if (data_.Printer->collateCopies())
        data_.Flags |= PD_COLLATE;
    data_.Copies = data_.Printer->copyCount();
}
