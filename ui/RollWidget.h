// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QStringList>
#include <QWidget>
#include <cstddef>
#include <optional>

#include "pianoroll/RollLayout.h"
#include "pianoroll/TimedMelody.h"
#include "workbench/CompositionReport.h"

// The piano roll of one melody, drawn from its layout (RollLayout.h): the
// widget only paints the primitives in their order, the heard note in a
// colour of its own, and answers a hover over a note with its tooltip. A
// title line wider than the part in sight is wrapped there, and the roll
// moves down by the lines added; a title that fits leaves the roll at the
// layout's own coordinates.
class RollWidget : public QWidget {
  public:
    explicit RollWidget(QWidget* parent = nullptr);

    void SetMelody(const TimedMelody& melody, const CompositionReport* report);
    void SetHeardNote(std::optional<std::size_t> note);
    // Where the visible part begins when the roll is scrolled to the left:
    // the title and the note names stay in sight there, over the roll.
    void SetPinnedLeft(int x);
    // The width in sight, which the title line is wrapped to; 0: not wrapped.
    void SetVisibleWidth(int width);

    const TimedMelody& Melody() const { return melody_; }
    const RollPicture& Picture() const { return picture_; }
    std::optional<std::size_t> HeardNote() const { return heardNote_; }
    // The tooltip at a point of the widget; empty off the notes.
    QString TooltipAt(QPoint point) const;
    // The heard note's bar in widget coordinates, if one is lit.
    std::optional<QRect> HeardBar() const;
    // The title line as it is painted, one entry a line, and how far the
    // roll stands below the layout's place for it.
    const QStringList& TitleLines() const { return titleLines_; }
    int TitleDrop() const { return titleDrop_; }
    // The font the title line is painted in.
    QFont TitleFont() const;

    QSize sizeHint() const override;

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void Draw(QPainter& painter, const RollPrimitive& primitive, double dx) const;
    void WrapTitle();

    TimedMelody melody_;
    std::optional<CompositionReport> report_;
    RollPicture picture_;
    std::optional<std::size_t> heardNote_;
    int pinnedLeft_ = 0;
    int visibleWidth_ = 0;
    QStringList titleLines_;
    int titleDrop_ = 0;
};
