// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TStringGrid.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

namespace {

constexpr int CellWidth = 32;
constexpr int CellHeight = 24;
constexpr int GridLineWidth = 1; // drawn after each cell, outside its size

// A cell whose accessible name is the grid's naming of it, kept up to date
// with its text.
class NamedCell : public QTableWidgetItem {
  public:
    using QTableWidgetItem::QTableWidgetItem;

    QTableWidgetItem* clone() const override { return new NamedCell(*this); }

    QVariant data(int role) const override {
        if (role == Qt::AccessibleTextRole && tableWidget() != nullptr)
            return static_cast<const TStringGrid*>(tableWidget())
                ->AccessibleCellName(column(), row(), text());
        return QTableWidgetItem::data(role);
    }
};

} // namespace

TStringGrid::TStringGrid(int colCount, int rowCount, QWidget* parent)
    : QTableWidget(rowCount, colCount, parent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setMinimumSectionSize(1);
    verticalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Qt draws a cell's grid line inside its section; the grid's cells are
    // 32 by 24 pixels with the line beyond them, one cell every 33 by 25.
    horizontalHeader()->setDefaultSectionSize(CellWidth + GridLineWidth);
    verticalHeader()->setDefaultSectionSize(CellHeight + GridLineWidth);
    setShowGrid(true);
    // The sunken two-pixel edge of a grid box.
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    setSelectionMode(QAbstractItemView::ContiguousSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                    QAbstractItemView::EditKeyPressed);
    // Tab leaves the grid for the next control.
    setTabKeyNavigation(false);
    setWordWrap(false);
    setItemPrototype(new NamedCell);

    // Row 0 is the fixed row: drawn like a button face, neither selectable
    // nor editable.
    for (int col = 0; col < colCount; ++col) {
        auto* item = new NamedCell;
        item->setFlags(Qt::ItemIsEnabled);
        item->setBackground(palette().button());
        item->setForeground(palette().buttonText());
        setItem(0, col, item);
    }
    setCurrentCell(1, 0);
}

QString TStringGrid::Cell(int col, int row) const {
    const QTableWidgetItem* cell = item(row, col);
    return cell ? cell->text() : QString();
}

void TStringGrid::SetCell(int col, int row, const QString& text) {
    if (QTableWidgetItem* cell = item(row, col)) {
        cell->setText(text);
        return;
    }
    setItem(row, col, new NamedCell(text));
}

void TStringGrid::SetAccessibleNames(const QStringList& columns, const QStringList& rows,
                                     CellNaming naming) {
    // The headers stay hidden; only their accessible text is set.
    for (int col = 0; col < std::min<int>(columnCount(), columns.size()); ++col) {
        auto* header = new QTableWidgetItem;
        header->setData(Qt::AccessibleTextRole, columns[col]);
        setHorizontalHeaderItem(col, header);
    }
    for (int row = 0; row < std::min<int>(rowCount(), rows.size()); ++row) {
        auto* header = new QTableWidgetItem;
        header->setData(Qt::AccessibleTextRole, rows[row]);
        setVerticalHeaderItem(row, header);
    }
    naming_ = std::move(naming);
}

QString TStringGrid::AccessibleCellName(int col, int row, const QString& text) const {
    return naming_ ? naming_(col, row, text) : text;
}

void TStringGrid::EndEdit() {
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TStringGrid::keyPressEvent(QKeyEvent* event) {
    // Return opens the cell's editor, and Backspace opens it and empties it,
    // as typing any other character opens it with that character.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (state() != QAbstractItemView::EditingState && modifiers == Qt::NoModifier) {
        const QModelIndex current = currentIndex();
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            if (edit(current, QAbstractItemView::EditKeyPressed, event))
                return;
        } else if (event->key() == Qt::Key_Backspace) {
            if (edit(current, QAbstractItemView::AnyKeyPressed, event))
                return;
        }
    }
    QTableWidget::keyPressEvent(event);
}

QModelIndex TStringGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    // Up and Down move between the two rows, the column kept; a range drawn
    // with Shift, and every other move, stays in the rank row.
    const QModelIndex current = currentIndex();
    if (cursorAction == MoveUp && current.isValid() && current.row() == 1 &&
        !(modifiers & Qt::ShiftModifier))
        return model()->index(0, current.column());
    if (cursorAction == MoveDown && current.isValid() && current.row() == 0)
        return model()->index(1, current.column());
    const QModelIndex next = QTableWidget::moveCursor(cursorAction, modifiers);
    return next.isValid() && next.row() == 0 ? currentIndex() : next;
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (pressed.isValid() && pressed.row() == 0) {
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    QTableWidget::mousePressEvent(event);
}

void TStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    // Tab and Shift+Tab in an open cell editor leave the grid, as they do
    // from a cell, instead of opening the next cell's editor; the text typed
    // has been taken into its cell.
    if (hint == QAbstractItemDelegate::EditNextItem ||
        hint == QAbstractItemDelegate::EditPreviousItem) {
        QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
        return;
    }
    QTableWidget::closeEditor(editor, hint);
}
