#include "ui/RollWidget.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <cmath>

#include "pianoroll/RollPalette.h"
#include "ui/NoteTooltip.h"
#include "ui/RollPainter.h"

namespace {

QColor Colour(RollColour c) {
    return QColor(c.red, c.green, c.blue);
}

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
    return Enclosing(*bar);
}

QString RollWidget::TooltipAt(QPoint point) const {
    const RollRect* bar = NoteAt(picture_, point.x() + 0.5, point.y() + 0.5);
    if (bar == nullptr || bar->noteIndex >= melody_.notes.size())
        return {};
    return QString::fromStdString(
        NoteTooltip(melody_.notes[bar->noteIndex], report_ ? &*report_ : nullptr));
}

QSize RollWidget::sizeHint() const {
    return QSize(static_cast<int>(std::ceil(picture_.width)),
                 static_cast<int>(std::ceil(picture_.height)));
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
    const auto* rect = std::get_if<RollRect>(&primitive);
    const bool heard = rect != nullptr && rect->kind == RectClass::Note && heardNote_ &&
                       rect->noteIndex == *heardNote_;
    PaintRollPrimitive(painter, primitive, dx,
                       heard ? std::optional<QColor>(HeardNoteColour) : std::nullopt);
}

void RollWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const RollPrimitive& primitive : picture_.primitives)
        Draw(painter, primitive, 0);
    if (pinnedLeft_ <= 0)
        return;
    // Scrolled: the column of note names and the title band again at the
    // left of what is seen, on the background, as the layout has them at 0.
    const QColor background = Colour(FillOf(RectClass::Background));
    const double column = RollMetrics::Margin + RollMetrics::KeyNameColumn;
    const double band = RollMetrics::Margin + RollMetrics::TitleBand;
    painter.fillRect(QRectF(pinnedLeft_, 0, column, picture_.height), background);
    painter.fillRect(QRectF(pinnedLeft_, 0, width() - pinnedLeft_, band), background);
    for (const RollPrimitive& primitive : picture_.primitives)
        if (std::holds_alternative<RollText>(primitive))
            Draw(painter, primitive, pinnedLeft_);
}
