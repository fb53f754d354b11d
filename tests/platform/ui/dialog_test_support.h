// Window tests of dialogs: one host application per test program with the program's
// resources, pictures of dialogs, and answers to message boxes that a dialog opens.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/window.h"

// Handles the events that are waiting.
void PumpEvents();
// Renders the window's host widget to a PNG under the build folder; returns its path, or
// "" when it could not be written.
std::string SaveScreenshot(TWindow& window, const std::string& name);
// The next message box that opens is answered with the button id; its text is recorded.
void AnswerNextMessageBox(int buttonId);
// Texts of the message boxes answered so far (oldest first); cleared by the call.
std::vector<std::string> TakeAnsweredMessages();
// Validator errors are recorded instead of shown; cleared by the call.
std::vector<std::string> TakeValidatorErrors();
// Clicks a button as the user would.
void ClickButton(HWND button);
// The text the widget of a dialog's control shows (an edit's display text).
std::string DisplayedText(HWND control);
