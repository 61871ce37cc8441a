// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ContextMenus.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <QTimer>

QStringList PickFromContextMenu(QWidget* face, int pick) {
    QStringList entries;
    // The menu runs its own event loop once shown; the click comes from
    // inside that loop.
    QTimer::singleShot(0, [&entries, pick] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            entries << action->text();
        ASSERT_GT(menu->actions().size(), pick);
        QAction* entry = menu->actions()[pick];
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    });
    const QPoint at(5, 5);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, face->mapToGlobal(at));
    QApplication::sendEvent(face, &event);
    QCoreApplication::processEvents();
    return entries;
}
