// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ContextMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

// Opens a widget's context menu and works it from inside. The call on the menu is queued before
// the event is sent, since sending may not return until the menu closes; PickFromContextMenu
// passes in a click on one entry.
void WithContextMenu(QWidget* target, QPoint at, const std::function<void(QMenu& menu)>& use) {
    // The menu runs its own event loop once shown; the timer's call comes
    // from inside that loop.
    QTimer::singleShot(0, [&use] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr) << "no context menu opened";
        use(*menu);
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    // Where no menu ran a loop, the queued call is still pending and fails the test here, while
    // `use` is alive.
    QCoreApplication::processEvents();
}

QStringList PickFromContextMenu(QWidget* face, int pick) {
    QStringList entries;
    WithContextMenu(face, QPoint(5, 5), [&entries, pick](QMenu& menu) {
        // Separators are actions too, so they count in `pick`.
        for (QAction* action : menu.actions())
            entries << action->text();
        ASSERT_GT(menu.actions().size(), pick);
        QAction* entry = menu.actions()[pick];
        QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(entry).center());
    });
    return entries;
}
