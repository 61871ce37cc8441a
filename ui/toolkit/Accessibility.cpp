// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/Accessibility.h"

#include <QAccessibleApplication>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QShortcut>
#include <QWidget>
#include <vector>

namespace {

constexpr const char* ContextMenuKeyName = "ContextMenuKey";

// The context menus on the screen that are no submenu of another menu: a
// submenu is found under the entry that opens it.
std::vector<QMenu*> OpenMenus() {
    std::vector<QMenu*> menus;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* menu = qobject_cast<QMenu*>(widget);
        if (menu == nullptr || !menu->isVisible())
            continue;
        bool submenu = false;
        for (QObject* holder : menu->menuAction()->associatedObjects())
            submenu = submenu || qobject_cast<QMenu*>(holder) != nullptr;
        if (!submenu)
            menus.push_back(menu);
    }
    return menus;
}

// The application with its windows first, as Qt lists them, then the open
// context menus, whose parent Qt already says the application is.
class ApplicationWithMenus : public QAccessibleApplication {
  public:
    int childCount() const override {
        return QAccessibleApplication::childCount() + static_cast<int>(OpenMenus().size());
    }

    QAccessibleInterface* child(int index) const override {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const std::vector<QMenu*> menus = OpenMenus();
        const auto at = static_cast<std::size_t>(index - windows);
        return at < menus.size() ? QAccessible::queryAccessibleInterface(menus[at]) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override {
        const int found = QAccessibleApplication::indexOfChild(child);
        if (found >= 0 || child == nullptr)
            return found;
        const std::vector<QMenu*> menus = OpenMenus();
        for (std::size_t i = 0; i < menus.size(); ++i)
            if (child->object() == menus[i])
                return QAccessibleApplication::childCount() + static_cast<int>(i);
        return -1;
    }
};

QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
    if (object == qApp)
        return new ApplicationWithMenus;
    if (object == nullptr || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    if (!widget->isWindow())
        return nullptr;
    // Only the classes that Qt describes as a plain widget or a plain
    // dialog: a message box keeps its own role of an alert.
    if (className == QLatin1String("QWidget") && widget->windowType() == Qt::Window)
        return new QAccessibleWidget(widget, QAccessible::Window);
    if (className == QLatin1String("QDialog"))
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    return nullptr;
}

} // namespace

void InstallAccessibleRoles() {
    static const bool installed = [] {
        QAccessible::installFactory(AccessibleFor);
        return true;
    }();
    (void)installed;
}

void OpenContextMenuOnShiftF10(QWidget& window) {
    if (window.findChild<QShortcut*>(ContextMenuKeyName, Qt::FindDirectChildrenOnly) != nullptr)
        return;
    auto* shortcut = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), &window);
    shortcut->setObjectName(ContextMenuKeyName);
    QWidget* frame = &window;
    QObject::connect(shortcut, &QShortcut::activated, frame, [frame] {
        QWidget* target = QApplication::focusWidget();
        if (target == nullptr || target->window() != frame)
            target = frame;
        // Where the Menu key puts it: at the text cursor or the current
        // item of the control, else in its middle. Qt hands an event that
        // the control does not take on to the controls around it.
        const QRect cursor = target->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint at = cursor.isValid() ? cursor.center() : target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
    });
}
