#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <cstdlib>

// x_screen_shot LEFT TOP WIDTH HEIGHT FILE.png: saves that part of the X
// screen of $DISPLAY, window frames and all, as the user sees it.
int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: x_screen_shot LEFT TOP WIDTH HEIGHT FILE.png\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication application(argc, argv);
    const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(
        0, std::atoi(argv[1]), std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]));
    if (picture.isNull() || !picture.save(QString::fromLocal8Bit(argv[5]))) {
        std::fprintf(stderr, "x_screen_shot: could not save %s\n", argv[5]);
        return 1;
    }
    return 0;
}
