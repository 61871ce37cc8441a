// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowText.h"

#include "texts/Language.h"

// Passes the text through Tr and decodes the result as UTF-8.
QString Text(const char* russian) {
    return QString::fromStdString(Tr(russian));
}
