// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPoint>
#include <QStringList>

#include <functional>

class QMenu;
class QWidget;

// Right-clicks `target` at `at`, in its own coordinates, as a person does,
// and runs `use` on the context menu that opens, from inside the menu's own
// event loop: `use` clicks or triggers an entry, or closes the menu. The test
// fails where no menu opens.
void WithContextMenu(QWidget* target, QPoint at, const std::function<void(QMenu& menu)>& use);

// Right-clicks `face` near its top left corner and clicks the entry `pick`
// (from 0) of the context menu that opens; returns the texts of the entries
// the menu showed. The test fails where the menu has no such entry.
QStringList PickFromContextMenu(QWidget* face, int pick);
