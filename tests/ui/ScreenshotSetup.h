// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QString>
#include <QStyle>

#include "pianoroll/RollPalette.h"
#include "ui/toolkit/Fonts.h"

// What the picture tests share: where the manual's pictures are, and the
// setup that draws them.

inline QString DocsDir() {
    return QFileInfo(QString::fromUtf8(__FILE__)).absoluteDir().filePath("../../docs");
}

inline constexpr const char* SetupFileName = "screenshot-setup.txt";

// What decides how a window is drawn off screen: Qt, its platform and style,
// the pixel ratio and the font files (Tahoma for the windows, the roll's face
// for the melody view). The same setup draws the same pixels.
inline QString RenderingSetup() {
    QString setup;
    setup += "qt " + QString::fromLatin1(qVersion()) + "\n";
    setup += "platform " + QGuiApplication::platformName() + "\n";
    setup += "style " + QApplication::style()->name() + "\n";
    setup += "pixel-ratio " + QString::number(qApp->devicePixelRatio()) + "\n";
    const auto hashes = [](std::initializer_list<const char*> paths) {
        QString text;
        for (const char* path : paths) {
            QFile file(QString::fromLatin1(path));
            if (file.open(QIODevice::ReadOnly))
                text += " " + QString::fromLatin1(QCryptographicHash::hash(
                                                      file.readAll(), QCryptographicHash::Sha256)
                                                      .toHex()
                                                      .left(16));
        }
        return text;
    };
    setup += "font " + QFontInfo(TahomaPx(19)).family() +
             hashes({"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"});
    QFont roll(QString::fromLatin1(RollFontFamily));
    roll.setPixelSize(14);
    const QString rollFamily = QFontInfo(roll).family();
    setup +=
        "\nroll-font " + rollFamily + hashes({"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    return setup + "\n";
}
