// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QStandardPaths>
#include <QStringList>

#include <optional>

#include "tests/support/TempWorkDir.h"
#include "tests/support/WindowTestProgram.h"
#include "ui/toolkit/Fonts.h"

namespace {

// Qt wants a private runtime folder (mode 0700) and warns when it has none.
// Where the session gives none that is ours and private, the test program
// makes its own for its run.
class PrivateRuntimeDir {
  public:
    // The session's folder is kept only if it is a directory, owned by the effective user, with
    // mode exactly 0700; 0750 is refused. Otherwise folder_ holds a new one, which lives as long
    // as this object.
    PrivateRuntimeDir() {
        struct stat given {};
        const QByteArray session = qgetenv("XDG_RUNTIME_DIR");
        if (!session.isEmpty() && ::stat(session.constData(), &given) == 0 &&
            S_ISDIR(given.st_mode) && given.st_uid == ::geteuid() && (given.st_mode & 0777) == 0700)
            return;
        folder_.emplace();
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(folder_->Path().string()));
    }

  private:
    std::optional<TempFolder> folder_;
};

} // namespace

void ExpectQtHasAPrivateRuntimeFolder() {
    // Static because the handler must be a plain function pointer, so the lambda can capture
    // nothing.
    static QStringList warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings.append(text);
        });
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // The earlier handler is back before any check, as a failing ASSERT returns from the function
    // at once.
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_FALSE(folder.isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &info), 0) << folder.toStdString();
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Stands before the application so that Qt finds the variable set from its start, and is
    // destroyed after it, so the folder outlasts the application.
    const PrivateRuntimeDir runtimeDir;
    QApplication application(argc, argv);
    RegisterTahoma();
    // Qt has already taken its own options out of argv; GoogleTest now takes its own.
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
