// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

// Finds the modal box once it is up, notes what it shows and presses OK.
struct BoxSeen {
    QString caption;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    // Stays false if no box ever came, which the other fields alone would not tell.
    bool seen = false;
    bool wasActiveWindow = false;
};

// Call it before the code that opens the box, which may block until the box is closed. Each miss
// sets another 20 ms timer, without limit, and `seen` must live until the box has come.
inline void CloseModalBoxWhenShown(BoxSeen& seen) {
    QTimer::singleShot(20, [&seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            CloseModalBoxWhenShown(seen);
            return;
        }
        seen.seen = true;
        // Read while the box is still up, before the click closes it.
        seen.wasActiveWindow = QApplication::activeWindow() == box;
        seen.caption = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = static_cast<int>(box->buttons().size());
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        ASSERT_NE(ok, nullptr);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
}
