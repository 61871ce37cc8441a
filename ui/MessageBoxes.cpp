/*
 * Shows the program's modal message and error boxes, or hands their text to hooks that a test has
 * set. ShowMessage and ShowErrorDialog first look in the one static set of hooks; a set hook takes
 * the text and no box opens. Otherwise both end in ShowModalBox, which blocks until the box is
 * closed and then gives the focus back to the window that was active before.
 */
#include "MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>

#include "ApplicationTitle.h"
#include "FormActivation.h"

namespace {

MessageBoxHooks& Hooks() {
    static MessageBoxHooks hooks;
    return hooks;
}

void ShowModalBox(QMessageBox::Icon icon, const QString& text) {
    // Owned by the active window, so that the window manager keeps the box in
    // front of it; when the box closes, that window is the active one again.
    QPointer<QWidget> owner = QApplication::activeWindow();
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, owner);
    // Without this Qt guesses the format, and a text with tags in it would be shown as rich text.
    box.setTextFormat(Qt::PlainText);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setIcon(QIcon());
    box.exec();
    // A window hidden while the box was open is not brought forward again.
    if (owner && owner->isVisible()) {
        FormActivation::Instance().ReturnAfterModalBox(owner);
        owner->activateWindow();
    }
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
    // The hook gets the text as passed; the full stop is added only on the way to a real box.
    if (Hooks().showErrorDialog) {
        Hooks().showErrorDialog(text);
        return;
    }
    ShowModalBox(QMessageBox::Critical, ErrorDialogText(text));
}

QString ErrorDialogText(const QString& text) {
    // Compares character codes: letters and digits lie above '.', so "Error 5" becomes "Error 5.",
    // while a text ending in '.', '!' or ')' stays as it is.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

ShowMessageFn ShowMessageFunction() {
    // Goes through ShowMessage at each call, so hooks set after the function was handed out still
    // take effect.
    return [](const std::string& text) { ShowMessage(QString::fromStdString(text)); };
}

void SetMessageBoxHooksForTests(MessageBoxHooks hooks) {
    Hooks() = std::move(hooks);
}
