// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/MessageBoxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>

#include "melody_data/ErrorText.h"
#include "ui/toolkit/ApplicationTitle.h"
#include "ui/toolkit/FormActivation.h"

namespace {

MessageBoxHooks& Hooks() {
    static MessageBoxHooks hooks;
    return hooks;
}

// The window whose command shows the box: the last active window of ours,
// which the user was working in.
QWidget* BoxOwner() {
    QWidget* owner = FormActivation::Instance().LastActiveWindow();
    if (owner != nullptr && owner->isVisible())
        return owner;
    return QApplication::activeWindow();
}

void ShowModalBox(QMessageBox::Icon icon, const QString& text) {
    // Owned by its window, so that the window manager keeps the box in front
    // of it; when the box closes, that window is to be the active one again.
    QPointer<QWidget> owner = BoxOwner();
    QMessageBox box(icon, ApplicationTitle(), text, QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    if (QAbstractButton* ok = box.button(QMessageBox::Ok))
        ok->setIcon(QIcon());
    FormActivation::Instance().ModalBoxOpened(owner);
    box.exec();
    FormActivation::Instance().ModalBoxClosed(owner);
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
    return QString::fromStdString(WithFullStop(text.toStdString()));
}

ShowMessageFn ShowMessageFunction() {
    return [](const std::string& text) { ShowMessage(QString::fromStdString(text)); };
}

void SetMessageBoxHooksForTests(MessageBoxHooks hooks) {
    Hooks() = std::move(hooks);
}
