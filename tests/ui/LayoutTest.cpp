// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "tests/ui/WindowFixture.h"

namespace {

// Checks the synthesis window as OpenWindow shows it: the place, caption and font of its controls,
// the round of the Tab key, the cells of the step grid, and the window's outer size and scrolling.
// The expected design is a table of placements; the first test walks it and finds each control by
// its object name, so renaming a control means changing its row too. The grid test goes further
// and sends mouse clicks and keys, since flags alone would not show what a user can select or
// edit. The last test leaves a picture of the window in the output folder.
struct Placement {
    const char* name;
    QRect geometry;
    // UTF-8, compared whole: leading and trailing spaces count, as in "MinStat " and " Синтез
    // мелодий".
    const char* caption;
    int pixelSize;
    bool bold;
    bool italic;
};

// Every control at its place in the client area, with its caption and font.
const Placement Placements[] = {
    {"Label8", {142, 0, 213, 29}, " Синтез мелодий", 24, true, false},
    {"Label5", {139, 32, 199, 25}, "Исходные мелодии :", 21, false, true},
    {"NomerMelInputL", {8, 63, 138, 23}, "Номер мелодии", 19, false, false},
    {"NomerMelInputE", {164, 63, 49, 31}, "1", 19, false, false},
    {"InputMelodPlay", {232, 63, 90, 31}, "Играть", 19, false, false},
    {"Label6", {104, 117, 285, 25}, "Ранее сочинённые мелодии :", 21, false, true},
    {"NomerMelOutputL", {8, 154, 138, 23}, "Номер мелодии", 19, false, false},
    {"NomerMelOutputE", {163, 154, 49, 31}, "1", 19, false, false},
    {"OutputMelodRead", {232, 153, 97, 32}, "Читать", 19, false, false},
    {"OutputMelodPlay", {356, 153, 85, 32}, "Играть", 19, false, false},
    {"Label1", {156, 216, 166, 25}, "Новые мелодии :", 21, false, true},
    {"NomerPosledE", {232, 252, 33, 31}, "1", 19, false, false},
    {"NomerPosledEEditLabel", {13, 256, 216, 23}, "№ последовательности ", 19, false, false},
    {"NomerPosledPrimeni", {295, 252, 178, 33}, "Применить", 19, false, false},
    {"Label10", {172, 289, 77, 23}, "№ шага ", 19, false, false},
    {"StringGrid1", {255, 291, 253, 62}, "", 19, false, false},
    {"MinStatE", {104, 299, 41, 31}, "1", 19, false, false},
    {"MinStatEEditLabel", {32, 303, 69, 23}, "MinStat ", 19, false, false},
    {"Label11", {175, 318, 63, 23}, "№ max", 19, false, false},
    {"MelodNewForm", {84, 376, 137, 33}, "Формировать", 19, false, false},
    {"MelodNewPlay", {332, 376, 81, 33}, "Играть", 19, false, false},
    {"MelodNewAdd",
     {56, 423, 441, 35},
     "Добавить новую мелодию в список сочинённых",
     19,
     false,
     false},
};

// Tries the three kinds in turn. The step grid is none of them, so it gives an empty string, which
// agrees with the "" in its row; a box has no caption of its own, so its text stands for it.
QString CaptionOf(QWidget* control) {
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->text();
    if (auto* box = qobject_cast<QLineEdit*>(control))
        return box->text();
    return {};
}

TEST_F(WindowTest, ControlsStandAtTheirPlacesWithTheirCaptionsAndFonts) {
    TMuzForm3* window = OpenWindow();
    EXPECT_EQ(window->windowTitle(), "VarnelKompozitor  V. 1.0.1");
    for (const Placement& p : Placements) {
        SCOPED_TRACE(p.name);
        auto* control = window->findChild<QWidget*>(p.name);
        // ASSERT ends the test at a missing control, because the lines below dereference the
        // pointer.
        ASSERT_NE(control, nullptr);
        // A label grows to its caption where the face is wider than Tahoma;
        // a labelled box's caption then grows to the left.
        if (qobject_cast<QLabel*>(control)) {
            EXPECT_GE(control->width(), p.geometry.width());
            EXPECT_EQ(control->height(), p.geometry.height());
            EXPECT_EQ(control->y(), p.geometry.y());
            // The right edge is the one that holds for these. MinStatEEditLabel must end at 32 +
            // 69 - 1 = 100, just left of its box at 104, however far its left edge moves.
            if (QString(p.name).endsWith("EditLabel"))
                EXPECT_EQ(control->geometry().right(), p.geometry.right());
            else
                EXPECT_EQ(control->x(), p.geometry.x());
        } else {
            EXPECT_EQ(control->geometry(), p.geometry);
        }
        EXPECT_EQ(CaptionOf(control), QString::fromUtf8(p.caption));
        EXPECT_EQ(control->font().pixelSize(), p.pixelSize);
        EXPECT_EQ(control->font().bold(), p.bold);
        EXPECT_EQ(control->font().italic(), p.italic);
        EXPECT_TRUE(control->isVisible());
    }
    // A label at the right place could still be tied to the wrong box, and its mnemonic would then
    // move the focus there.
    EXPECT_EQ(window->NomerPosledEEditLabel->buddy(), window->NomerPosledE);
    EXPECT_EQ(window->MinStatEEditLabel->buddy(), window->MinStatE);
}

TEST_F(WindowTest, TabGoesThroughTheControlsInTheirOrder) {
    TMuzForm3* window = OpenWindow();
    // The first box stands at both ends of the list, so twelve presses must go once round twelve
    // controls. The grid is a single stop: Tab leaves it instead of moving from cell to cell.
    const std::vector<QWidget*> order = {
        window->NomerMelInputE,     window->InputMelodPlay,  window->NomerMelOutputE,
        window->OutputMelodRead,    window->OutputMelodPlay, window->NomerPosledE,
        window->NomerPosledPrimeni, window->MinStatE,        window->StringGrid1,
        window->MelodNewForm,       window->MelodNewPlay,    window->MelodNewAdd,
        window->NomerMelInputE,
    };
    ASSERT_EQ(QApplication::focusWidget(), order[0]);
    for (std::size_t i = 1; i < order.size(); ++i) {
        // The key goes to the control that really has the focus, so after a wrong step the walk
        // goes on from there.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << "after tab " << i;
    }
}

TEST_F(WindowTest, StepGridHasAFixedNumberRowAndAnEditableRankRow) {
    TMuzForm3* window = OpenWindow();
    TStringGrid* grid = window->StringGrid1;
    // Seven columns need 7 * 33 = 231 pixels and two rows 2 * 25 = 50. With the edge on both sides
    // that is 235 by 54, which fits in the grid's 253 by 62 without scrolling.
    EXPECT_EQ(grid->columnCount(), 7);
    EXPECT_EQ(grid->rowCount(), 2);
    EXPECT_FALSE(grid->horizontalHeader()->isVisible());
    EXPECT_FALSE(grid->verticalHeader()->isVisible());
    for (int col = 0; col < 7; ++col) {
        EXPECT_FALSE(grid->item(0, col)->flags() & Qt::ItemIsEditable);
        EXPECT_FALSE(grid->item(0, col)->flags() & Qt::ItemIsSelectable);
        EXPECT_TRUE(grid->item(1, col)->flags() & Qt::ItemIsEditable);
    }
    // Inside a two-pixel edge, cells of 32 by 24 pixels, each followed by its
    // one-pixel grid line: a cell every 33 pixels across and 25 down.
    EXPECT_EQ(grid->frameWidth(), 2);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 7; ++col) {
            const QRect cell = grid->visualRect(grid->model()->index(row, col));
            // visualRect counts from the viewport, the expected numbers from the grid's outer
            // corner, hence mapTo. The cell at row 1, column 4 must start at 2 + 132 = 134 across
            // and 2 + 25 = 27 down.
            EXPECT_EQ(QRect(grid->viewport()->mapTo(grid, cell.topLeft()), cell.size()),
                      QRect(2 + 33 * col, 2 + 25 * row, 32, 24))
                << row << "," << col;
        }
    EXPECT_TRUE(grid->showGrid());
    EXPECT_EQ(grid->selectionMode(), QAbstractItemView::ContiguousSelection);

    // A range of rank cells can be selected with the mouse.
    const QPoint from = grid->visualRect(grid->model()->index(1, 1)).center();
    const QPoint to = grid->visualRect(grid->model()->index(1, 4)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, from);
    // Shift extends the selection from the cell clicked before, so columns 1 to 4 of the rank row
    // make four items.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::ShiftModifier, to);
    EXPECT_EQ(grid->selectedItems().size(), 4);

    // A click on the number row neither selects nor edits it.
    const QPoint header = grid->visualRect(grid->model()->index(0, 2)).center();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, header);
    QTest::keyClicks(grid, "9");
    // Cell takes the column first, unlike index(row, column): this is the cell just
    // double-clicked, and the typed 9 must not have reached it.
    EXPECT_EQ(grid->Cell(2, 0), "4");
    EXPECT_NE(grid->currentRow(), 0);
}

TEST_F(WindowTest, WindowSitsAtItsPlaceWithItsOuterSize) {
    TMuzForm3* window = OpenWindow();
    EXPECT_EQ(window->frameGeometry(), QRect(69, 38, 557, 514));
    // Made smaller than its controls, the window scrolls.
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The controls reach 255 + 253 = 508 across and 423 + 35 = 458 down, so this size is too small
    // both ways and needs both bars.
    window->resize(300, 200);
    Settle();
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
}

TEST_F(WindowTest, ScreenshotOfTheWindowAsFirstShown) {
    TMuzForm3* window = OpenWindow();
    // The macro must be a string literal, as it is joined to the file name at compile time. The
    // folder must exist already, since saving does not create it.
    const QString path = QStringLiteral(UI_TEST_OUTPUT_DIR "/synthesis-window.png");
    ASSERT_TRUE(window->grab().save(path));
    EXPECT_FALSE(QImage(path).isNull());
}

} // namespace
