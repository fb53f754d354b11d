// The choosers behind the "Edit" buttons of the option dialogs: each is seeded from an
// edit of the dialog and writes the choice back into it.
#pragma once
#include <string>

class TDialog;

// A folder for the edit: 1 when one was chosen and written, else 0 (edit unchanged).
int BrowseDirectory(TDialog* dialog, int editId, const char* title);
// An existing file for the edit; a null filter means string 400 (all files). The chooser
// starts in the edit's folder, or in startFolder when the edit names none.
int BrowseFile(TDialog* dialog, int editId, const char* title, const char* filter,
               const std::string& startFolder = {});
// A program for the edit of a program name: the edit receives only the chosen file's name.
// A name longer than the edit can hold is refused with a message (a cut name would name
// another program); 0 then and the edit stays as it was.
int ChooseProgram(TDialog* dialog, int editId, const char* title);
// The name ChooseProgram stores for a chosen path; empty when it does not fit in
// fieldSize bytes with the NUL.
std::string ProgramNameFor(const std::string& path, size_t fieldSize);
