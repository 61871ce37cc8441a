#include "MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

#include "ApplicationTitle.h"

namespace {

MessageBoxHooks& Hooks() {
    static MessageBoxHooks hooks;
    return hooks;
}

void ShowModalBox(QMessageBox::Icon icon, const QString& text) {
    // Owned by the active window, so that the window manager keeps the box in
    // front of it and hands activation back to it when the box closes.
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void ShowMessage(const QString& text) {
    if (Hooks().showMessage) {
        Hooks().showMessage(text);
        return;
    }
    ShowModalBox(QMessageBox::NoIcon, text);
}

void ShowErrorDialog(const QString& text) {
    if (Hooks().showErrorDialog) {
        Hooks().showErrorDialog(text);
        return;
    }
    ShowModalBox(QMessageBox::Critical, ErrorDialogText(text));
}

QString ErrorDialogText(const QString& text) {
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

ShowMessageFn ShowMessageFunction() {
    return [](const std::string& text) { ShowMessage(QString::fromStdString(text)); };
}

void SetMessageBoxHooksForTests(MessageBoxHooks hooks) {
    Hooks() = std::move(hooks);
}
