#include "ui/toolkit/ApplicationTitle.h"

#include <QCoreApplication>
#include <QFileInfo>

QString ApplicationTitle() {
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}
