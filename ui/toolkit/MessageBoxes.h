// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

#include "melody_data/MelodyFiles.h"

// Every message box of the program goes through here, so that tests can
// answer them instead of a person.

// A modal box with the text, one OK button and the application's title as
// caption, no icon. Returns when it has been closed.
void ShowMessage(const QString& text);

// The report of an error that escaped a handler: an error icon, the
// application's title, one OK button and ErrorDialogText(text).
void ShowErrorDialog(const QString& text);

// The error's text as the error dialog shows it: WithFullStop's rule.
QString ErrorDialogText(const QString& text);

// ShowMessage in the form the melody file routines take.
ShowMessageFn ShowMessageFunction();

// Replacements for the two boxes; an empty member keeps the real box.
struct MessageBoxHooks {
    std::function<void(const QString& text)> showMessage;
    std::function<void(const QString& text)> showErrorDialog;
};
void SetMessageBoxHooksForTests(MessageBoxHooks hooks);
