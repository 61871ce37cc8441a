// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// x_screen_shot LEFT TOP WIDTH HEIGHT FILE.png [RRGGBB]: saves that part of
// the X screen of $DISPLAY, window frames and all, as the user sees it. It
// grabs until two grabs in a row are alike, so that a picture is not taken
// halfway through a repaint. With a colour given it also prints where the
// pixels of that colour are, as "LEFT TOP WIDTH HEIGHT" within the part, or
// "none".

namespace {

constexpr int GrabTries = 50;
constexpr int GrabIntervalMs = 20;

QImage Grab(const int* area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area[0], area[1], area[2], area[3])
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

void PrintWhereColourIs(const QImage& picture, QRgb colour) {
    int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if ((line[x] & 0xFFFFFF) != (colour & 0xFFFFFF))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        std::printf("none\n");
    else
        std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: x_screen_shot LEFT TOP WIDTH HEIGHT FILE.png [RRGGBB]\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const int area[4] = {std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]),
                         std::atoi(argv[4])};
    QImage picture = Grab(area);
    for (int tries = 1; tries < GrabTries && !picture.isNull(); ++tries) {
        QThread::msleep(GrabIntervalMs);
        QImage again = Grab(area);
        const bool alike = again == picture;
        picture = std::move(again);
        if (alike)
            break;
    }
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[5]))) {
        std::fprintf(stderr, "x_screen_shot: could not save %s\n", argv[5]);
        return 1;
    }
    if (argc == 7)
        PrintWhereColourIs(picture, static_cast<QRgb>(std::strtoul(argv[6], nullptr, 16)));
    return 0;
}
