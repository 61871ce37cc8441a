// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

// A list view that, while its model has no rows, says in its empty area how
// rows get there, as the melody view's title says that no melody has been
// composed yet: in the roll's title face and colour, a margin in from the top
// left, wrapped to the width the view has. An empty text says nothing.
class EmptyTextListView : public QListView {
  public:
    explicit EmptyTextListView(QWidget* parent = nullptr) : QListView(parent) {}

    void SetEmptyText(const QString& text);
    QString EmptyText() const { return emptyText_; }
    // Where the text stands in the viewport while it is shown; empty while
    // it is not.
    QRect EmptyTextRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QFont EmptyTextFont() const;
    QRect EmptyTextRoom() const;

    QString emptyText_;
};
