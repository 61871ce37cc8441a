// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RollWidget.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

#include "pianoroll/RollPalette.h"
#include "ui/NoteTooltip.h"
#include "ui/RollPainter.h"

namespace {

// The heard note stands out from the others in the view only, so its colour
// is the painter's own, not the palette's that the pictures share.
const QColor HeardNoteColour(0xF2, 0x8C, 0x28);

QRect Enclosing(const RollRect& rect) {
    const int left = static_cast<int>(std::floor(rect.x));
    const int top = static_cast<int>(std::floor(rect.y));
    return QRect(left, top, static_cast<int>(std::ceil(rect.x + rect.width)) - left,
                 static_cast<int>(std::ceil(rect.y + rect.height)) - top);
}

} // namespace

RollWidget::RollWidget(QWidget* parent) : QWidget(parent) {
    setObjectName("Roll");
    // The view is often not the active window while a melody is chosen in
    // another one; its tooltips answer all the same.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    SetMelody(melody_, nullptr);
}

void RollWidget::SetMelody(const TimedMelody& melody, const CompositionReport* report) {
    melody_ = melody;
    if (report != nullptr)
        report_ = *report;
    else
        report_.reset();
    picture_ = LayOutRoll(melody_);
    heardNote_.reset();
    WrapTitle();
}

void RollWidget::SetVisibleWidth(int width) {
    if (width == visibleWidth_)
        return;
    visibleWidth_ = width;
    WrapTitle();
}

QFont RollWidget::TitleFont() const {
    QFont font(QString::fromLatin1(RollFontFamily));
    font.setPixelSize(static_cast<int>(RollMetrics::TitleSize));
    return font;
}

void RollWidget::WrapTitle() {
    const QString title = QString::fromStdString(melody_.TitleLine());
    const QFontMetrics metrics(TitleFont());
    // The title starts a margin in and keeps one clear at the right.
    const int room = visibleWidth_ - 2 * static_cast<int>(RollMetrics::Margin);
    titleLines_.clear();
    if (visibleWidth_ <= 0 || metrics.horizontalAdvance(title) <= room) {
        titleLines_ << title;
    } else {
        // Word by word; a word wider than the room is broken where it
        // reaches the edge.
        for (const QString& word : title.split(u' ', Qt::SkipEmptyParts)) {
            const QString longer = titleLines_.isEmpty() ? word : titleLines_.back() + u' ' + word;
            if (!titleLines_.isEmpty() && metrics.horizontalAdvance(longer) <= room) {
                titleLines_.back() = longer;
                continue;
            }
            QString rest = word;
            while (rest.size() > 1 && metrics.horizontalAdvance(rest) > room) {
                qsizetype fits = 1;
                while (fits < rest.size() && metrics.horizontalAdvance(rest.left(fits + 1)) <= room)
                    ++fits;
                titleLines_ << rest.left(fits);
                rest.remove(0, fits);
            }
            titleLines_ << rest;
        }
        if (titleLines_.isEmpty())
            titleLines_ << title;
    }
    titleDrop_ = static_cast<int>(titleLines_.size() - 1) * metrics.lineSpacing();
    resize(sizeHint());
    updateGeometry();
    update();
}

void RollWidget::SetHeardNote(std::optional<std::size_t> note) {
    if (note == heardNote_)
        return;
    if (const std::optional<QRect> before = HeardBar())
        update(before->adjusted(-1, -1, 1, 1));
    heardNote_ = note;
    if (const std::optional<QRect> after = HeardBar())
        update(after->adjusted(-1, -1, 1, 1));
}

std::optional<QRect> RollWidget::HeardBar() const {
    if (!heardNote_)
        return std::nullopt;
    const RollRect* bar = BarOfNote(picture_, 0, *heardNote_);
    if (bar == nullptr)
        return std::nullopt;
    return Enclosing(*bar).translated(0, titleDrop_);
}

QString RollWidget::TooltipAt(QPoint point) const {
    const RollRect* bar = NoteAt(picture_, point.x() + 0.5, point.y() - titleDrop_ + 0.5);
    if (bar == nullptr || bar->noteIndex >= melody_.notes.size())
        return {};
    return QString::fromStdString(
        NoteTooltip(melody_.notes[bar->noteIndex], report_ ? &*report_ : nullptr));
}

QSize RollWidget::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(picture_.width)),
                 static_cast<int>(std::ceil(picture_.height)) + titleDrop_);
}

bool RollWidget::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString text = TooltipAt(help->pos());
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), text, this);
        }
        return true;
    }
    return QWidget::event(event);
}

void RollWidget::SetPinnedLeft(int x) {
    if (x == pinnedLeft_)
        return;
    pinnedLeft_ = x;
    update();
}

void RollWidget::Draw(QPainter& painter, const RollPrimitive& primitive, double dx) const {
    // Everything below the title line stands lower by the lines it was
    // wrapped onto; the title itself is painted line by line.
    if (const auto* text = std::get_if<RollText>(&primitive);
        text && text->kind == TextClass::Title) {
        QFont font(QString::fromLatin1(RollFontFamily));
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(text->size))));
        painter.setFont(font);
        painter.setPen(RollColourOn(ColourOf(text->kind), IsDarkGround(palette())));
        const int spacing = painter.fontMetrics().lineSpacing();
        for (qsizetype i = 0; i < titleLines_.size(); ++i)
            painter.drawText(QPointF(text->x + dx, text->y + static_cast<double>(i * spacing)),
                             titleLines_[i]);
        return;
    }
    const auto* rect = std::get_if<RollRect>(&primitive);
    const bool heard = rect != nullptr && rect->kind == RectClass::Note && heardNote_ &&
                       rect->noteIndex == *heardNote_;
    PaintRollPrimitive(painter, primitive, dx,
                       heard ? std::optional<QColor>(HeardNoteColour) : std::nullopt, titleDrop_,
                       IsDarkGround(palette()));
}

void RollWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor background = RollColourOn(FillOf(RectClass::Background), IsDarkGround(palette()));
    // The background under the added title lines, as the layout's is.
    if (titleDrop_ > 0)
        painter.fillRect(rect(), background);
    for (const RollPrimitive& primitive : picture_.primitives)
        Draw(painter, primitive, 0);
    if (pinnedLeft_ <= 0)
        return;
    // Scrolled: the column of note names and the title band again at the
    // left of what is seen, on the background, as the layout has them at 0.
    const double column = RollMetrics::Margin + RollMetrics::KeyNameColumn;
    const double band = RollMetrics::Margin + RollMetrics::TitleBand + titleDrop_;
    painter.fillRect(QRectF(pinnedLeft_, 0, column, height()), background);
    painter.fillRect(QRectF(pinnedLeft_, 0, width() - pinnedLeft_, band), background);
    for (const RollPrimitive& primitive : picture_.primitives)
        if (std::holds_alternative<RollText>(primitive))
            Draw(painter, primitive, pinnedLeft_);
}
