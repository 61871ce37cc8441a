// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

// Takes the running executable's path, keeping any extension; needs the application object.
QString ApplicationTitle() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}
