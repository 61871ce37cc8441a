// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/FileSizeLimit.h"

#include <csignal>

void ReportFileSizeLimitAsWriteError() {
    // The static's initializer runs once, even with concurrent callers; later calls change
    // nothing.
    static const bool done = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
}
