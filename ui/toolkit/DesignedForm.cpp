// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/DesignedForm.h"

#include <algorithm>

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Waits for the window manager's frame and then shrinks the client area so
// that the frame keeps the stored outer size. It acts once and goes away, so a
// size the user chooses later is left alone.
class FrameFitter : public QObject {
  public:
    FrameFitter(QWidget& window, const QRect& frame)
        : QObject(&window), window_(window), frame_(frame) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && !done_ &&
            (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
             event->type() == QEvent::Show))
            FitOnceFramed();
        return false;
    }

  private:
    void FitOnceFramed() {
        const QRect outer = window_.frameGeometry();
        const QRect inner = window_.geometry();
        const int extraWidth = outer.width() - inner.width();
        const int extraHeight = outer.height() - inner.height();
        if (extraWidth <= 0 && extraHeight <= 0)
            return;
        done_ = true;
        window_.removeEventFilter(this);
        window_.resize(frame_.width() - extraWidth, frame_.height() - extraHeight);
        window_.move(frame_.topLeft());
        deleteLater();
    }

    QWidget& window_;
    QRect frame_;
    bool done_ = false;
};

} // namespace

void PlaceWindowFrame(QWidget& window, const QRect& frame) {
    // move() places the frame, resize() the client area; until the frame is
    // known the two coincide.
    window.move(frame.topLeft());
    window.resize(frame.size());
    new FrameFitter(window, frame);
}

QWidget* MakeScrollingClient(QWidget& form) {
    auto* scroll = new QScrollArea(&form);
    scroll->setObjectName("ClientArea");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    auto* client = new QWidget;
    scroll->setWidget(client);
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return client;
}

void FitScrollRangeToVisibleControls(QWidget& client) {
    int right = 0;
    int bottom = 0;
    for (QObject* child : client.children()) {
        auto* control = qobject_cast<QWidget*>(child);
        if (control == nullptr || control->isHidden())
            continue;
        right = std::max(right, control->x() + control->width());
        bottom = std::max(bottom, control->y() + control->height());
    }
    client.setMinimumSize(right, bottom);
}

void PlaceControl(QWidget& control, const char* name, const QRect& geometry, const QFont& font) {
    control.setObjectName(name);
    control.setGeometry(geometry);
    control.setFont(font);
}

QLabel* MakeLabel(QWidget* client, const char* name, const QString& text, const QRect& geometry,
                  const QFont& font) {
    auto* label = new QLabel(text, client);
    PlaceControl(*label, name, geometry, font);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Kept so that a caption in another language can be measured against
    // the width the window was designed with.
    label->setProperty(DesignedWidthProperty, geometry.width());
    // A label sizes itself to its text: the width given is what the text takes
    // in Tahoma, and a wider face widens the label instead of cutting the text.
    if (label->sizeHint().width() > geometry.width())
        label->resize(label->sizeHint().width(), geometry.height());
    return label;
}

QPushButton* MakeButton(QWidget* client, const char* name, const QString& caption,
                        const QRect& geometry, const QFont& font) {
    auto* button = new QPushButton(caption, client);
    PlaceControl(*button, name, geometry, font);
    button->setAutoDefault(true);
    return button;
}
