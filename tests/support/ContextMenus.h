// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

class QWidget;

// Right-clicks `face` near its top left corner, as a person does, and clicks
// the entry `pick` (from 0) of the context menu that opens; returns the
// texts of the entries the menu showed. The test fails where no menu opens
// or the menu has no such entry.
QStringList PickFromContextMenu(QWidget* face, int pick);
