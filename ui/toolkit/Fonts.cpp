// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QStringList>

namespace {

const char* const TahomaFiles[] = {"/usr/share/wine/fonts/tahoma.ttf",
                                   "/usr/share/wine/fonts/tahomabd.ttf"};

// Stays false while no file has yielded the family, so a later RegisterTahoma call tries again.
bool tahomaRegistered = false;

} // namespace

void RegisterTahoma() {
    if (tahomaRegistered)
        return;
    for (const char* path : TahomaFiles) {
        if (!QFile::exists(QString::fromLatin1(path)))
            continue;
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(path));
        // A file that cannot be loaded gives -1. One file with the family is enough, yet the loop
        // goes on to register the other.
        if (id >= 0 &&
            QFontDatabase::applicationFontFamilies(id).contains(QStringLiteral("Tahoma")))
            tahomaRegistered = true;
    }
}

QFont TahomaPx(int pixelSize, bool bold, bool italic) {
    QFont font = tahomaRegistered ? QFont(QStringLiteral("Tahoma"))
                                  : QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    // Replaces the point size the system font may carry, so the fallback also follows the pixel
    // layout.
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}
