// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QObject>
#include <functional>

// Runs one event handler. An error that escapes it is reported in the error
// dialog and goes no further: nothing escapes into Qt's event loop. While a
// play or compose command holds the program, the handler runs afterwards
// instead, so that handlers never nest.
void RunHandler(std::function<void()> body);

// The one way a window's button reaches its handler: a click runs
// (window->*handler)() through RunHandler.
template <class Window>
void ConnectHandler(QAbstractButton* button, Window* window, void (Window::*handler)()) {
    QObject::connect(button, &QAbstractButton::clicked, window, [window, handler] {
        RunHandler([window, handler] { (window->*handler)(); });
    });
}
