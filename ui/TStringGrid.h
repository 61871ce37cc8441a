// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTableWidget>

// The step grid: cells addressed by column, then row, as the handlers read them.
class TStringGrid : public QTableWidget {
  public:
    TStringGrid(int colCount, int rowCount, QWidget* parent);
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Takes the text of an open cell editor into its cell and closes it.
    void EndEdit();

  protected:
    // Row 0 is fixed: neither the mouse nor the keys make one of its cells
    // the current one.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
};
