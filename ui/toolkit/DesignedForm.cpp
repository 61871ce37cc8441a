// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/DesignedForm.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include "ui/toolkit/XcbConnection.h"

namespace {

#ifdef VARNEL_HAVE_XCB
// Tells when the window manager changes the frame of one window, and how
// much the frame adds to the window's width and height: it says so in the
// window's _NET_FRAME_EXTENTS, of which Qt sends no event and which it may
// read again only later.
class FrameExtentsWatch : public QAbstractNativeEventFilter {
  public:
    FrameExtentsWatch(xcb_connection_t* connection, xcb_window_t window,
                      std::function<void(QSize added)> changed)
        : connection_(connection), window_(window),
          atom_(InternAtom(connection, "_NET_FRAME_EXTENTS")), changed_(std::move(changed)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FrameExtentsWatch() override {
        if (QCoreApplication::instance() != nullptr)
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" || atom_ == XCB_ATOM_NONE)
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* change = static_cast<const xcb_property_notify_event_t*>(message);
        if (change->window == window_ && change->atom == atom_)
            if (const std::optional<QSize> added = Added())
                changed_(*added);
        return false;
    }

  private:
    // Left, right, top and bottom.
    std::optional<QSize> Added() const {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window_, atom_, XCB_ATOM_CARDINAL, 0, 4),
            nullptr);
        if (reply == nullptr)
            return std::nullopt;
        std::optional<QSize> added;
        if (reply->format == 32 && xcb_get_property_value_length(reply) == 16) {
            const auto* extents = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
            added = QSize(static_cast<int>(extents[0] + extents[1]),
                          static_cast<int>(extents[2] + extents[3]));
        }
        std::free(reply);
        return added;
    }

    xcb_connection_t* connection_;
    xcb_window_t window_;
    xcb_atom_t atom_;
    std::function<void(QSize added)> changed_;
};
#endif

// Waits for the window manager's frame and then shrinks the client area so
// that the frame keeps the stored outer size. Where the window manager
// changes the frame afterwards while the client area still has the size
// given it (openbox adds a handle to the foot of a window once it may be
// resized, which a window of a fixed size at its mapping may be only after
// it), the client area is fitted to the new frame; a size the user chooses
// is left alone.
class FrameFitter : public QObject {
  public:
    FrameFitter(QWidget& window, const QRect& frame)
        : QObject(&window), window_(window), frame_(frame) {
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &window_)
            return false;
        if (!done_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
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
        fitted_ = window_.size();
        WatchFrameChanges();
    }

    void WatchFrameChanges() {
#ifdef VARNEL_HAVE_XCB
        xcb_connection_t* connection = ProgramXConnection();
        if (connection == nullptr)
            return;
        watch_ = std::make_unique<FrameExtentsWatch>(
            connection, static_cast<xcb_window_t>(window_.winId()),
            [this](QSize added) { FitToChangedFrame(added); });
#endif
    }

    void FitToChangedFrame(QSize added) {
        // Another size is the user's, or the window manager's (a maximised
        // window's): left as it is.
        if (window_.size() != fitted_)
            return;
        const QSize fitted = frame_.size() - added;
        if (fitted == fitted_ || fitted.isEmpty())
            return;
        window_.resize(fitted);
        fitted_ = fitted;
    }

    QWidget& window_;
    QRect frame_;
    bool done_ = false;
    QSize fitted_;
#ifdef VARNEL_HAVE_XCB
    std::unique_ptr<FrameExtentsWatch> watch_;
#endif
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
