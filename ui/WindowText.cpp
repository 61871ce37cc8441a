#include "WindowText.h"

#include "Language.h"

QString Text(const char* russian) {
    return QString::fromStdString(Tr(russian));
}
