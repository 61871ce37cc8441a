#include "ui/toolkit/BesideWindow.h"

#include <algorithm>

QRect BesideWindow(const QRect& other, QSize preferred, QSize minimum, const QRect& screen) {
    const int height = std::min(preferred.height(), std::max(minimum.height(), screen.height()));
    const int top =
        std::max(screen.top(), std::min(other.top(), screen.top() + screen.height() - height));
    const int roomRight = screen.left() + screen.width() - (other.left() + other.width());
    const int roomLeft = other.left() - screen.left();
    if (roomRight >= minimum.width())
        return QRect(other.left() + other.width(), top, std::min(preferred.width(), roomRight),
                     height);
    if (roomLeft >= minimum.width()) {
        const int width = std::min(preferred.width(), roomLeft);
        return QRect(other.left() - width, top, width, height);
    }
    const int width = std::min(preferred.width(), std::max(minimum.width(), screen.width()));
    const int left = std::max(screen.left(), screen.left() + screen.width() - width);
    return QRect(left, top, width, height);
}
