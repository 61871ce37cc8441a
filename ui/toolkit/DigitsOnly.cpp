// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/DigitsOnly.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// A typed character is refused when it would be inserted as text: printable
// and not an ASCII digit. Control characters (Backspace, Ctrl+V, ...) pass.
bool RefusedText(const QString& text) {
    for (QChar c : text) {
        const bool printable = c.unicode() >= 0x20 && c.unicode() != 0x7f;
        if (printable && !(c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            return true;
    }
    return false;
}

} // namespace

bool DigitsOnlyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Shortcuts such as Ctrl+V or Ctrl+A carry control characters or
        // none; only what would be typed into the box is looked at.
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
            RefusedText(key->text()))
            return true;
    } else if (event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (RefusedText(input->commitString()) || RefusedText(input->preeditString()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void MakeDigitsOnly(QLineEdit* box) {
    box->installEventFilter(new DigitsOnlyFilter(box));
}
