#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include "Fonts.h"

namespace {

// Qt wants a private runtime folder (mode 0700) and warns when it has none.
// Where the session gives none that is ours and private, the test program
// makes its own for its run.
class PrivateRuntimeDir {
  public:
    PrivateRuntimeDir() {
        struct stat given {};
        const QByteArray session = qgetenv("XDG_RUNTIME_DIR");
        if (!session.isEmpty() && ::stat(session.constData(), &given) == 0 &&
            S_ISDIR(given.st_mode) && given.st_uid == ::geteuid() && (given.st_mode & 0777) == 0700)
            return;
        std::string pattern =
            (std::filesystem::temp_directory_path() / "varnel-runtime-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) // mkdtemp makes it with mode 0700
            return;
        path_ = pattern;
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(path_));
    }
    ~PrivateRuntimeDir() {
        if (path_.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    PrivateRuntimeDir(const PrivateRuntimeDir&) = delete;
    PrivateRuntimeDir& operator=(const PrivateRuntimeDir&) = delete;

  private:
    std::string path_;
};

// Qt finds the runtime folder without a complaint: it is ours and private.
TEST(AppTestProgram, QtHasAPrivateRuntimeFolder) {
    static QStringList warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type == QtWarningMsg)
                warnings.append(text);
        });
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    ASSERT_FALSE(folder.isEmpty());
    struct stat info {};
    ASSERT_EQ(::stat(folder.toLocal8Bit().constData(), &info), 0) << folder.toStdString();
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

// Every test has a readable name that does not depend on the build:
// parameterised tests are named by what they take, not by an index or by the
// bytes of their parameter.
TEST(AppTestProgram, TestNamesAreWordsAndNamedParameters) {
    const std::regex word("[A-Za-z0-9_]+");
    const std::regex index("[0-9]+");
    const testing::UnitTest& program = *testing::UnitTest::GetInstance();
    int parameterised = 0;
    for (int s = 0; s < program.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *program.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            const std::string name = std::string(suite.name()) + "/" + test.name();
            SCOPED_TRACE(name);
            std::string last;
            for (std::size_t from = 0; from <= name.size();) {
                const std::size_t to = std::min(name.find('/', from), name.size());
                last = name.substr(from, to - from);
                EXPECT_TRUE(std::regex_match(last, word)) << "part \"" << last << "\"";
                from = to + 1;
            }
            if (test.value_param() == nullptr)
                continue;
            ++parameterised;
            EXPECT_FALSE(std::regex_match(last, index)) << "named by its index";
            EXPECT_EQ(std::string(test.value_param()).find("-byte object"), std::string::npos)
                << "printed as bytes: " << test.value_param();
        }
    }
    EXPECT_GT(parameterised, 0);
}

} // namespace

// The windows need one application object for the whole test program. They
// are drawn off screen unless a test run asks for a real display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const PrivateRuntimeDir runtimeDir;
    QApplication application(argc, argv);
    RegisterTahoma();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
