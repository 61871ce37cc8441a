// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>

// The windows are laid out for Tahoma. Debian's fonts-wine ships a Tahoma
// with Cyrillic that fontconfig does not search; this registers it with the
// application where it exists. Call once after the QApplication exists.
void RegisterTahoma();

// Tahoma at a size in pixels, as the windows' layout gives it; the default
// sans face when Tahoma is not there.
QFont TahomaPx(int pixelSize, bool bold = false, bool italic = false);
