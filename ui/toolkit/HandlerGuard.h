#pragma once

#include <functional>

// Runs one event handler. An error that escapes it is reported in the error
// dialog and goes no further: nothing escapes into Qt's event loop. While a
// play or compose command holds the program, the handler runs afterwards
// instead, so that handlers never nest.
void RunHandler(std::function<void()> body);
