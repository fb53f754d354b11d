// What the window layer gives dialogs beyond the standard controls: the lock keys' state,
// a control that takes every key, buttons and lists that their control objects draw (and
// turn into owner-drawn ones while the dialog is up), and the OEM fixed font, whose
// controls take code-page-437 texts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "tests/platform/ui/dialog_test_support.h"

namespace {

// In this window layer a handle is the widget's own pointer, so the cast finds the widget without
// a lookup. It checks no type; a caller that needs a certain widget class uses qobject_cast on the
// result.
QWidget* W(HWND h) {
    return reinterpret_cast<QWidget*>(h);
}

// Both events go through sendEvent, so the window layer has handled them when the call returns. An
// auto-repeat sends a press without a release, because the key counts as still held; the caller
// sends the release itself.
void Key(QWidget* w, int key, bool autoRepeat = false, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text, autoRepeat);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text, autoRepeat);
    QApplication::sendEvent(w, &press);
    if (!autoRepeat)
        QApplication::sendEvent(w, &release);
}

// A check box that asks for every key.
class TGreedyBox : public TCheckBox {
public:
    using TCheckBox::TCheckBox;
    LRESULT EvGetDlgCode(WPARAM, LPARAM) { return DLGC_WANTALLKEYS; }
    LRESULT EvKeyDown(WPARAM vk, LPARAM) {
        keys.push_back(vk);
        TMessage m{WM_KEYDOWN, 0, 0, 0};
        return DefWindowProc(m); // passed on: the dialog still must not act on it
    }
    std::vector<WPARAM> keys;
    DECLARE_RESPONSE_TABLE(TGreedyBox);
};
// Ties the two messages to the handlers above: the first is the question about wanted keys, the
// second delivers the keys that the answer claimed.
DEFINE_RESPONSE_TABLE1(TGreedyBox, TCheckBox)
EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode), EV_MESSAGE(WM_KEYDOWN, EvKeyDown), END_RESPONSE_TABLE;

// A button and a list that paint their items red and note what they were asked to draw.
class TRedButton : public TButton {
public:
    using TButton::TButton;
    // Fills the whole item rectangle, so a single pixel from the middle of the widget tells
    // whether this method did the drawing.
    void DrawItem(DRAWITEMSTRUCT& item) override {
        item.hDC->FillRect(item.rcItem, RGB(255, 0, 0));
        states.push_back(item.itemState);
    }
    std::vector<UINT> states;
};
class TRedList : public TListBox {
public:
    using TListBox::TListBox;
    void DrawItem(DRAWITEMSTRUCT& item) override {
        item.hDC->FillRect(item.rcItem, RGB(255, 0, 0));
        heights.push_back(item.rcItem.Height());
    }
    std::vector<int> heights;
};

// Grabbing renders the widget at once. A call therefore also forces a paint, and some tests make
// it just for that.
QRgb Centre(QWidget* w) {
    const QImage img = w->grab().toImage();
    return img.pixel(img.width() / 2, img.height() / 2);
}

} // namespace

TEST(DialogKeys, LockKeysTurnOverOnEachPress) {
    TDialog dlg(nullptr, 126);
    ASSERT_TRUE(dlg.Create());
    uint8_t keys[256] = {};
    // Starts from all keys up and all locks off, so a lock left on by an earlier test cannot turn
    // the expected values round.
    SetKeyboardState(keys);
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 0);
    Key(dlg.HostWidget(), Qt::Key_NumLock);
    // Bit 0 of the key state is the lock itself; the sign bit tells that the key is down.
    EXPECT_EQ(GetKeyState(VK_NUMLOCK) & 1, 1);
    // Held down, the repeats do not turn it over again.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_NumLock, Qt::NoModifier);
    // The lock is on here. This press turns it off, the repeat must leave it off, and the release
    // clears the down bit, which gives 0. A repeat that counted as a press would end with 1.
    QApplication::sendEvent(dlg.HostWidget(), &press);
    EXPECT_LT(GetKeyState(VK_NUMLOCK), 0) << "down";
    Key(dlg.HostWidget(), Qt::Key_NumLock, true);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_NumLock, Qt::NoModifier);
    QApplication::sendEvent(dlg.HostWidget(), &release);
    EXPECT_EQ(GetKeyState(VK_NUMLOCK), 0);
    GetKeyboardState(keys);
    EXPECT_EQ(keys[VK_NUMLOCK], 0);
    EXPECT_EQ(GetKeyState(VK_CAPITAL) & 1, 0) << "each lock key for itself";
}

TEST(DialogKeys, AControlThatWantsAllKeysKeepsTheDialogsKeys) {
    TDialog dlg(nullptr, 126);
    // The object is made before Create and takes over the template's control with this id, so its
    // handlers are in place when the keys arrive.
    auto* greedy = new TGreedyBox(&dlg, 105);
    ASSERT_TRUE(dlg.Create());
    Key(W(greedy->GetHandle()), Qt::Key_Escape, false, QStringLiteral("\x1b"));
    Key(W(greedy->GetHandle()), Qt::Key_F10);
    EXPECT_TRUE(dlg.IsCreated()) << "Escape did not cancel";
    EXPECT_EQ(greedy->keys, (std::vector<WPARAM>{VK_ESCAPE}))
        << "F10 comes as a system key, the rest as keys";
    // Another control leaves Escape to the dialog, which cancels.
    Key(W(dlg.GetDlgItem(106)), Qt::Key_Escape, false, QStringLiteral("\x1b"));
    // This has to come last: the cancelled dialog is gone, and the handles of its controls with
    // it.
    EXPECT_FALSE(dlg.IsCreated());
}

TEST(DialogKeys, ButtonsBecomeOwnerDrawnAndBack) {
    TDialog dlg(nullptr, 126);
    auto* button = new TRedButton(&dlg, 111);
    ASSERT_TRUE(dlg.Create());
    QWidget* w = W(button->GetHandle());
    // Overriding DrawItem is not enough; while the control has its ordinary style, the standard
    // look is painted.
    EXPECT_NE(Centre(w), qRgb(255, 0, 0));
    button->SendMessage(BM_SETSTYLE, BS_OWNERDRAW, 1);
    EXPECT_EQ(Centre(w), qRgb(255, 0, 0));
    button->SendMessage(BM_SETSTATE, 1);
    // The colour is dropped. The call is there for its paint, which makes DrawItem record the
    // pressed state that is checked next.
    Centre(w);
    ASSERT_FALSE(button->states.empty());
    EXPECT_TRUE(button->states.back() & ODS_SELECTED) << "drawn pressed";
    button->SendMessage(BM_SETSTATE, 0);
    button->SendMessage(BM_SETSTYLE, BS_PUSHBUTTON, 1);
    // Counted after the style is back, so paints made during the switch do no harm. The grab that
    // follows must not add a state.
    const size_t drawn = button->states.size();
    EXPECT_NE(Centre(w), qRgb(255, 0, 0));
    EXPECT_EQ(button->states.size(), drawn);
}

TEST(DialogKeys, AnOwnerDrawnListDrawsItsItemsAtTheirHeight) {
    TDialog dlg(nullptr, 130); // its lists are owner-drawn
    auto* list = new TRedList(&dlg, 101);
    ASSERT_TRUE(dlg.Create());
    for (int i = 0; i < 3; ++i)
        list->SetItemData(list->AddString(""), 100 + i);
    // The height is set through item 0 but holds for the whole list, as the check of item 1 at the
    // end shows.
    EXPECT_EQ(list->SendMessage(LB_SETITEMHEIGHT, 0, 21), 0);
    EXPECT_EQ(list->SendMessage(LB_GETITEMHEIGHT), 21);
    EXPECT_EQ(list->GetItemData(2), 102);
    auto* lw = qobject_cast<QListWidget*>(W(list->GetHandle()));
    ASSERT_TRUE(lw);
    // Three items of 21 pixels need 63, so at a height of 200 they are in view and the grab has
    // items to draw.
    lw->resize(lw->width(), 200);
    lw->grab();
    ASSERT_FALSE(list->heights.empty());
    EXPECT_EQ(list->heights.front(), 21);
    EXPECT_EQ(lw->visualItemRect(lw->item(1)).height(), 21);
}

TEST(DialogKeys, ListSelectionsGoByItemAllAndSetAndReadBackInOrder) {
    TDialog dlg(nullptr, 130);
    auto* list = new TListBox(&dlg, 101);
    ASSERT_TRUE(dlg.Create());
    for (int i = 0; i < 10; ++i)
        list->AddString("");
    using V = std::vector<int>;
    // Deliberately unsorted: the indexes are read back in ascending order, whatever order they
    // were set in.
    const V set = {8, 6, 7, 2, 4};
    // The first parameter selects (1) or deselects (0), the second is the item. LB_SETSELITEMS
    // instead takes a count and a pointer to the indexes, and replaces the selection.
    EXPECT_EQ(list->SendMessage(LB_SETSEL, 1, 0), 0);
    EXPECT_EQ(list->SendMessage(LB_SETSELITEMS, set.size(), LPARAM(set.data())), 0);
    EXPECT_EQ(list->GetSelIndexes(), (V{2, 4, 6, 7, 8})); // item 0 no longer
    EXPECT_EQ(list->SendMessage(LB_SETSEL, 0, 7), 0);
    EXPECT_EQ(list->SendMessage(LB_SETSEL, 1, 9), 0);
    EXPECT_EQ(list->GetSelIndexes(), (V{2, 4, 6, 8, 9}));
    EXPECT_EQ(list->SendMessage(LB_GETSEL, 8), 1);
    EXPECT_EQ(list->SendMessage(LB_GETSEL, 7), 0);
    // An item out of range changes nothing.
    const V outside = {3, 10};
    // With ten items the last index is 9. Item 3 would be valid, but the 10 beside it fails the
    // whole call, so 3 must not appear in the selection either.
    EXPECT_EQ(list->SendMessage(LB_SETSELITEMS, outside.size(), LPARAM(outside.data())), LB_ERR);
    EXPECT_EQ(list->SendMessage(LB_SETSEL, 1, 10), LB_ERR);
    EXPECT_EQ(list->GetSelIndexes(), (V{2, 4, 6, 8, 9}));
    // Item -1 stands for the whole list.
    EXPECT_EQ(list->SendMessage(LB_SETSEL, 1, -1), 0);
    EXPECT_EQ(list->SendMessage(LB_GETSELCOUNT), 10);
    EXPECT_EQ(list->SendMessage(LB_SETSEL, 0, 4), 0);
    EXPECT_EQ(list->GetSelIndexes(), (V{0, 1, 2, 3, 5, 6, 7, 8, 9}));
    EXPECT_EQ(list->SendMessage(LB_SETSELITEMS, 0, 0), 0);
    EXPECT_TRUE(list->GetSelIndexes().empty());
}

TEST(DialogKeys, TheOemFixedFontTakesCodePage437Texts) {
    TDialog dlg(nullptr, 126);
    ASSERT_TRUE(dlg.Create());
    HWND oem = dlg.GetDlgItem(101), ansi = dlg.GetDlgItem(102);
    SendMessage(oem, WM_SETFONT, OEM_FIXED_FONT);
    EXPECT_EQ(SendMessage(oem, WM_GETFONT), OEM_FIXED_FONT);
    EXPECT_EQ(SendMessage(ansi, WM_GETFONT), 0);
    EXPECT_TRUE(StockFont(OEM_FIXED_FONT).IsOem());
    // The same two bytes go to both controls: 0xB3 and 0x82 are a box line and é in code page 437,
    // but a superscript three and a low quote in the Windows code page.
    SetWindowText(oem, "\xB3\x82");
    SetWindowText(ansi, "\xB3\x82");
    EXPECT_EQ(qobject_cast<QLineEdit*>(W(oem))->text(), QString::fromUtf8("\u2502\u00e9"));
    EXPECT_EQ(qobject_cast<QLineEdit*>(W(ansi))->text(), QString::fromUtf8("\u00b3\u201a"));
    // Reading converts back with the code page of the control's font, so both controls return the
    // bytes they were given.
    EXPECT_EQ(GetWindowText(oem), "\xB3\x82");
    EXPECT_EQ(GetWindowText(ansi), "\xB3\x82");
    // Typed characters come back as their code-page-437 bytes.
    qobject_cast<QLineEdit*>(W(oem))->setText(QString::fromUtf8("\u00c7\u2591"));
    EXPECT_EQ(GetWindowText(oem), "\x80\xB0");
}
