/*
 * Moves text between a file and the edit control's model, remembering the file name that a later
 * Save writes to. Open and Save go through the model's lines directly instead of through window
 * messages, and both report an error number, 0 for success.
 */
#include "viewers/text_file_editor.h"

#include <cerrno>

#include "platform/sys/host_files.h"
#include "viewers/text_file_io.h"

TTextFileEditor::TTextFileEditor(TWindow* parent, int id, const std::string& fileName)
    : TEditor(parent, id, 0), fileName_(fileName) {}

void TTextFileEditor::SetupWindow() {
    // The base set-up comes first, as Open loads into the control. Nothing can be returned from
    // here, so the error waits in setupError_.
    TEditor::SetupWindow();
    if (!fileName_.empty())
        setupError_ = Open(fileName_);
}

void TTextFileEditor::New(const std::string& name) {
    // A load with no lines between its start and end.
    BeginLoad();
    EndLoad();
    SetFileName(name);
}

int TTextFileEditor::Open(const std::string& name) {
    std::vector<std::string> lines;
    if (int e = ReadTextFile(name, lines))
        return e;
    // The model takes the lines as bytes: NUL and every other byte stay.
    BeginLoad();
    for (std::string& l : lines)
        Model().AppendLine(std::move(l));
    EndLoad();
    SetFileName(name);
    return 0;
}

int TTextFileEditor::Save(bool makeBackup, bool wrapped) {
    if (makeBackup)
        MakeBackupFile(fileName_);
    std::vector<std::string> lines;
    TTextEditModel& m = Model();
    // Display lines are written only when wrapping is also on: a stored line shown as three rows
    // then becomes three lines in the file. Otherwise the stored lines are written.
    if (wrapped && m.WordWrap()) {
        for (int64_t l = 1; l <= m.LineCount(); ++l)
            lines.push_back(m.DisplayLine(l));
    } else {
        for (int64_t l = 1; l <= m.StoredLineCount(); ++l)
            lines.push_back(m.StoredLine(l));
    }
    if (int e = WriteTextFile(fileName_, JoinTextLines(lines)))
        return e;
    // Reached only after a successful write, so a failed save still counts as modified.
    SetModified(false);
    return 0;
}

void TTextFileEditor::CopyFromEditor(TEditor* other) {
    if (!other || !IsCreated())
        return;
    TEditor::CopyFromEditor(other);
    // The name follows the text only when the source is bound to a file too; otherwise this editor
    // keeps its own.
    if (auto* file = dynamic_cast<TTextFileEditor*>(other))
        fileName_ = file->fileName_;
}

int MakeBackupFile(const std::string& name) {
    if (!hostfs::FileExists(name))
        return 0;
    const std::string backup = BackupName(name);
    // A file already named as a backup would be copied onto itself.
    if (backup == name)
        return 0;
    std::string old;
    if (!hostfs::ReadWholeFile(name, old))
        return errno ? errno : EIO;
    return WriteTextFile(backup, old);
}
