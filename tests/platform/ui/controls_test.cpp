// The control objects bound to a template's controls and the transfer mechanism, on the
// program's File Definitions template (five edits of 80 bytes and two check boxes).
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/validators.h"
#include "tests/platform/ui/dialog_test_support.h"

namespace {

#pragma pack(push, 1)
// The fields lie in the order in which TFileDialog creates its controls: five texts, then the two
// check boxes. Together they take 5 * 80 + 2 + 2 = 404 bytes, and the packing rules out gaps, so
// the size the dialog reports can be compared with sizeof.
struct TFileRecord {
    char files[5][80];
    uint16_t autostart;
    uint16_t stamp;
};
#pragma pack(pop)

// The ids are not consecutive: 105 and 106 between them belong to the check boxes.
constexpr int kEditIds[5] = {101, 102, 103, 104, 107};

struct TFileDialog {
    TFileDialog(TFileRecord* rec) : dlg(nullptr, 126) {
        for (int i = 0; i < 5; ++i)
            edits[i] = new TEdit(&dlg, kEditIds[i], 80);
        autostart = new TCheckBox(&dlg, 105);
        stamp = new TCheckBox(&dlg, 106);
        // The dialog works on the caller's record directly, so rec must live as long as the dialog
        // does.
        dlg.SetTransferBuffer(rec);
    }
    TDialog dlg;
    TEdit* edits[5];
    TCheckBox* autostart;
    TCheckBox* stamp;
};

TFileRecord SampleRecord() {
    // Zeroed first, so the bytes behind each name are NUL.
    TFileRecord r{};
    for (int i = 0; i < 5; ++i)
        std::snprintf(r.files[i], sizeof r.files[i], "/home/user/file%d.txt", i);
    r.autostart = 1;
    r.stamp = 0;
    return r;
}

} // namespace

TEST(Controls, BindToTheTemplatesControlsAndShowTheRecord) {
    TFileRecord rec = SampleRecord();
    TFileDialog d(&rec);
    ASSERT_TRUE(d.dlg.Create());
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(d.edits[i]->IsCreated()) << kEditIds[i];
        EXPECT_EQ(d.edits[i]->GetHandle(), d.dlg.GetDlgItem(kEditIds[i]));
        EXPECT_EQ(d.dlg.GetDlgItemText(kEditIds[i]), rec.files[i]);
    }
    EXPECT_EQ(d.autostart->GetCheck(), BST_CHECKED);
    EXPECT_EQ(d.stamp->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(d.dlg.TransferData(tdSizeData), sizeof(TFileRecord));
    d.dlg.Destroy();
}

TEST(Controls, OkReadsTheControlsBackAndCancelLeavesTheRecord) {
    TFileRecord rec = SampleRecord();
    {
        TFileDialog d(&rec);
        ASSERT_TRUE(d.dlg.Create());
        d.dlg.SetDlgItemText(103, "/var/log/zv.log");
        d.stamp->Check();
        // Both the text and the check box were changed, so an unchanged record shows that Cancel
        // copies nothing back.
        d.dlg.SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
    EXPECT_STREQ(rec.files[2], "/home/user/file2.txt");
    EXPECT_EQ(rec.stamp, 0);
    {
        TFileDialog d(&rec);
        ASSERT_TRUE(d.dlg.Create());
        d.dlg.SetDlgItemText(103, "/var/log/zv.log");
        d.stamp->Check();
        d.autostart->Uncheck();
        // OK copies the controls into the record and then closes the dialog, which is why the
        // record is read only after this message.
        d.dlg.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(d.dlg.IsCreated());
    }
    EXPECT_STREQ(rec.files[2], "/var/log/zv.log");
    EXPECT_EQ(rec.stamp, 1);
    EXPECT_EQ(rec.autostart, 0);
    EXPECT_STREQ(rec.files[4], "/home/user/file4.txt");
}

TEST(Controls, AnEditTakesAtMostItsTextLengthLessOne) {
    TFileRecord rec{};
    // Fills the field to its limit: 79 characters, with the 80th byte left as the NUL from the
    // zeroed record.
    std::memset(rec.files[0], 'a', 79);
    TFileDialog d(&rec);
    ASSERT_TRUE(d.dlg.Create());
    d.dlg.SetDlgItemText(101, std::string(120, 'b').c_str());
    // The edit is already full at this point, so the insertion must not push the text past 79
    // characters and overwrite the terminator in the record.
    d.edits[0]->Insert("ccc");
    // Copies the controls into the record while the dialog stays open, without going through OK.
    d.dlg.TransferData(tdGetData);
    EXPECT_EQ(std::strlen(rec.files[0]), 79u);
    EXPECT_EQ(rec.files[0][79], '\0');
    d.dlg.Destroy();
}

TEST(Controls, AValidatorRefusesTheCloseAndKeepsTheRecord) {
    TFileRecord rec = SampleRecord();
    TFileDialog d(&rec);
    // The picture demands a slash followed by any number of any characters, so "relative/path"
    // fails at its first letter and "/abs" passes.
    d.edits[0]->SetValidator(new TPXPictureValidator("/*@"));
    ASSERT_TRUE(d.dlg.Create());
    // Discards errors collected earlier, so that the count of 1 below comes from this OK alone.
    TakeValidatorErrors();
    d.dlg.SetDlgItemText(101, "relative/path");
    d.dlg.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(d.dlg.IsCreated()) << "the dialog stays open";
    EXPECT_EQ(TakeValidatorErrors().size(), 1u);
    // Validation comes before the transfer; otherwise the refused text would already be in the
    // record while the dialog is still open.
    EXPECT_STREQ(rec.files[0], "/home/user/file0.txt");
    d.dlg.SetDlgItemText(101, "/abs");
    d.dlg.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_FALSE(d.dlg.IsCreated());
    EXPECT_STREQ(rec.files[0], "/abs");
}

TEST(Controls, AControlWithoutItsTemplateControlIsNotCreated) {
    TDialog dlg(nullptr, 126);
    // The template has no control with this id. The dialog must open all the same, leaving only
    // this object without a window.
    auto* missing = new TEdit(&dlg, 4321, 10);
    ASSERT_TRUE(dlg.Create());
    EXPECT_FALSE(missing->IsCreated());
    dlg.Destroy();
}

TEST(Controls, RadioButtonsOfOneGroupExcludeEachOtherOnly) {
    // Executable Programs: 103/104 and 107/108 are two groups.
    TDialog dlg(nullptr, 127);
    auto* a = new TRadioButton(&dlg, 103);
    auto* b = new TRadioButton(&dlg, 104);
    auto* c = new TRadioButton(&dlg, 107);
    ASSERT_TRUE(dlg.Create());
    // Both groups start with a choice made, so the click on 104 can show that it clears 103 and
    // that the exclusion ends at the group's border.
    a->Check();
    c->Check();
    ClickButton(b->GetHandle());
    EXPECT_EQ(b->GetCheck(), BST_CHECKED);
    EXPECT_EQ(a->GetCheck(), BST_UNCHECKED);
    EXPECT_EQ(c->GetCheck(), BST_CHECKED) << "the other group keeps its choice";
    dlg.Destroy();
}
