// SPDX-License-Identifier: GPL-3.0-or-later
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

// x_screen_shot LEFT TOP WIDTH HEIGHT FILE.png [RRGGBB [NEAR]]: saves that
// part of the X screen of $DISPLAY, window frames and all, as the user sees
// it. It grabs until two grabs in a row are alike, so that a picture is not
// taken halfway through a repaint. With a colour given it also prints where
// the pixels of that colour are, as "LEFT TOP WIDTH HEIGHT" within the part,
// or "none". With NEAR, a number, it looks for the pixels whose red, green
// and blue each lie within NEAR of the colour's, and prints how many there
// are as a fifth number: the solid part of a text in that colour, which its
// smoothed edges leave lighter, tells how much of the text is in sight.

namespace {

constexpr int GrabTries = 50;
constexpr int GrabIntervalMs = 20;

QImage Grab(const int* area) {
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, area[0], area[1], area[2], area[3])
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool Near(QRgb pixel, QRgb colour, int near) {
    return std::abs(qRed(pixel) - qRed(colour)) <= near &&
           std::abs(qGreen(pixel) - qGreen(colour)) <= near &&
           std::abs(qBlue(pixel) - qBlue(colour)) <= near;
}

// near < 0: that colour only, and no count printed.
void PrintWhereColourIs(const QImage& picture, QRgb colour, int near) {
    int left = picture.width(), top = picture.height(), right = -1, bottom = -1;
    long count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (!Near(line[x], colour, std::max(near, 0)))
                continue;
            ++count;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        std::printf("none\n");
    else if (near >= 0)
        std::printf("%d %d %d %d %ld\n", left, top, right - left + 1, bottom - top + 1, count);
    else
        std::printf("%d %d %d %d\n", left, top, right - left + 1, bottom - top + 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6 || argc > 8) {
        std::fprintf(stderr,
                     "usage: x_screen_shot LEFT TOP WIDTH HEIGHT FILE.png [RRGGBB [NEAR]]\n");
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
    if (argc >= 7)
        PrintWhereColourIs(picture, static_cast<QRgb>(std::strtoul(argv[6], nullptr, 16)),
                           argc == 8 ? std::atoi(argv[7]) : -1);
    return 0;
}
