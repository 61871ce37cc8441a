// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/HandlerGuard.h"

#include <QString>
#include <exception>
#include <new>

#include "melody_data/ErrorText.h"
#include "ui/toolkit/MessageBoxes.h"
#include "ui/toolkit/Playback.h"

// Defers the body by queueing a call to itself, so the hold is checked again when its turn comes.
void RunHandler(std::function<void()> body) {
    if (ProgramHeld()) {
        WhenProgramFree([body = std::move(body)]() mutable { RunHandler(std::move(body)); });
        return;
    }
    try {
        body();
    } catch (const std::bad_alloc&) {
        // bad_alloc is itself a std::exception, so its clause has to stand first to give its own
        // text.
        ShowErrorDialog(QString::fromLatin1(OutOfMemoryText));
    } catch (const std::exception& e) {
        ShowErrorDialog(QString::fromStdString(e.what()));
    } catch (...) {
        ShowErrorDialog(QStringLiteral("Unknown error"));
    }
}
