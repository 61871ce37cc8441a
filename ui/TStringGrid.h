// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QTableWidget>
#include <functional>

// The step grid: cells addressed by column, then row, as the handlers read them.
class TStringGrid : public QTableWidget {
  public:
    TStringGrid(int colCount, int rowCount, QWidget* parent);
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Takes the text of an open cell editor into its cell and closes it.
    void EndEdit();

    // What a screen reader says of the cells and of the headers, which are
    // not shown: a cell's name is naming(col, row, its text).
    using CellNaming = std::function<QString(int col, int row, const QString& text)>;
    void SetAccessibleNames(const QStringList& columns, const QStringList& rows, CellNaming naming);
    QString AccessibleCellName(int col, int row, const QString& text) const;

  protected:
    // Row 0 is fixed: a click leaves the current cell where it is, and its
    // cells are neither selected nor edited. The arrow keys do reach it, so
    // that a screen reader can read the step a column stands for.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

  private:
    CellNaming naming_;
};
