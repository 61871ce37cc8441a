// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <limits>
#include <utility>

#include "tests/ui/WindowFixture.h"

namespace {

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

QWidget* ControlOf(TMuzForm3* window, const SynthesisControl& row) {
    return window->findChild<QWidget*>(row.name);
}

// Room a push button's frame and margins take from its caption.
constexpr int ButtonMargins = 12;

// Each member of the window is the control of its row in the table the
// window is built from, made as the row says.
TEST_F(WindowTest, EveryControlIsMadeAsItsRowSays) {
    TMuzForm3* window = OpenWindow();
    EXPECT_EQ(window->windowTitle(), "VarnelKompozitor  V. 1.0.1");
    const std::pair<const char*, QWidget*> members[] = {
        {"Label5", window->Label5},
        {"Label6", window->Label6},
        {"OutputMelodRead", window->OutputMelodRead},
        {"MelodNewPlay", window->MelodNewPlay},
        {"Label8", window->Label8},
        {"NomerMelOutputE", window->NomerMelOutputE},
        {"NomerMelOutputL", window->NomerMelOutputL},
        {"MelodNewForm", window->MelodNewForm},
        {"InputMelodPlay", window->InputMelodPlay},
        {"NomerMelInputE", window->NomerMelInputE},
        {"NomerMelInputL", window->NomerMelInputL},
        {"OutputMelodPlay", window->OutputMelodPlay},
        {"MelodNewAdd", window->MelodNewAdd},
        {"StringGrid1", window->StringGrid1},
        {"Label10", window->Label10},
        {"Label11", window->Label11},
        {"NomerPosledE", window->NomerPosledE},
        {"NomerPosledEEditLabel", window->NomerPosledEEditLabel},
        {"NomerPosledPrimeni", window->NomerPosledPrimeni},
        {"MinStatE", window->MinStatE},
        {"MinStatEEditLabel", window->MinStatEEditLabel},
        {"Label1", window->Label1},
    };
    ASSERT_EQ(std::size(members), SynthesisControls().size());
    for (const auto& [name, member] : members) {
        SCOPED_TRACE(name);
        ASSERT_NE(member, nullptr);
        EXPECT_EQ(member->objectName(), name);
    }

    for (const SynthesisControl& row : SynthesisControls()) {
        SCOPED_TRACE(row.name);
        QWidget* control = ControlOf(window, row);
        ASSERT_NE(control, nullptr);
        EXPECT_TRUE(control->isVisible());
        switch (row.kind) {
        case ControlKind::Label:
            EXPECT_NE(qobject_cast<QLabel*>(control), nullptr);
            break;
        case ControlKind::BoxCaption: {
            // Left of its box, 3 pixels away, centred on the box's height.
            auto* label = qobject_cast<QLabel*>(control);
            ASSERT_NE(label, nullptr);
            QWidget* box = window->findChild<QLineEdit*>(row.buddy);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(label->buddy(), box);
            EXPECT_EQ(label->geometry().right() + 1 + 3, box->x());
            EXPECT_EQ(label->y(), box->y() + (box->height() - label->height()) / 2);
            break;
        }
        case ControlKind::NumberBox:
            EXPECT_NE(qobject_cast<QLineEdit*>(control), nullptr);
            break;
        case ControlKind::Button:
            EXPECT_NE(qobject_cast<QPushButton*>(control), nullptr);
            break;
        case ControlKind::StepGrid:
            EXPECT_EQ(control, window->StringGrid1);
            break;
        }
        // A label grows to its caption where the face is wider than Tahoma;
        // a labelled box's caption then grows to the left.
        if (row.kind == ControlKind::Label) {
            EXPECT_GE(control->width(), row.geometry.width());
            EXPECT_EQ(control->height(), row.geometry.height());
            EXPECT_EQ(control->pos(), row.geometry.topLeft());
        } else if (row.kind == ControlKind::BoxCaption) {
            EXPECT_GE(control->width(), row.geometry.width());
            EXPECT_EQ(control->height(), row.geometry.height());
        } else {
            EXPECT_EQ(control->geometry(), row.geometry);
        }
        EXPECT_EQ(CaptionOf(control), QString::fromUtf8(row.caption));
        EXPECT_EQ(control->font().pixelSize(), row.pixelSize);
        EXPECT_EQ(control->font().bold(), row.bold);
        EXPECT_EQ(control->font().italic(), row.italic);
    }
}

// The title alone is bold, the section headings (captions ending in ":")
// alone italic and larger, and every other control, a labelled box's
// caption with its box, in the window's font.
TEST_F(WindowTest, FontsSayWhatAControlIs) {
    TMuzForm3* window = OpenWindow();
    const QFont windowFont = window->font();
    int topmost = std::numeric_limits<int>::max();
    for (const SynthesisControl& row : SynthesisControls())
        topmost = std::min(topmost, ControlOf(window, row)->y());
    for (const SynthesisControl& row : SynthesisControls()) {
        SCOPED_TRACE(row.name);
        QWidget* control = ControlOf(window, row);
        const QFont font = control->font();
        const bool title = control->y() == topmost;
        const bool heading = CaptionOf(control).endsWith(":");
        EXPECT_EQ(font.bold(), title);
        EXPECT_EQ(font.italic(), heading);
        if (title || heading) {
            EXPECT_GT(font.pixelSize(), windowFont.pixelSize());
            EXPECT_NE(qobject_cast<QLabel*>(control), nullptr);
        } else {
            EXPECT_EQ(font.pixelSize(), windowFont.pixelSize());
        }
        if (auto* label = qobject_cast<QLabel*>(control); label && label->buddy()) {
            EXPECT_EQ(font, label->buddy()->font());
        }
    }
}

// The client area is the window's outer size where no window manager adds
// a frame, as here: every control lies within it, clear of its edges.
TEST_F(WindowTest, EveryControlLiesInsideTheWindow) {
    TMuzForm3* window = OpenWindow();
    auto* scroll = window->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    const QRect client(QPoint(0, 0), MuzForm3DesignedFrame.size());
    for (const SynthesisControl& row : SynthesisControls()) {
        SCOPED_TRACE(row.name);
        QWidget* control = ControlOf(window, row);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget(), scroll->widget());
        EXPECT_TRUE(client.contains(control->geometry()))
            << control->geometry().x() << "," << control->geometry().y();
    }
    // Nothing needs scrolling at the designed size.
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(scroll->verticalScrollBar()->isVisible());
}

TEST_F(WindowTest, NoTwoControlsOverlap) {
    TMuzForm3* window = OpenWindow();
    const auto rows = SynthesisControls();
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
            const QRect a = ControlOf(window, rows[i])->geometry();
            const QRect b = ControlOf(window, rows[j])->geometry();
            EXPECT_FALSE(a.intersects(b)) << rows[i].name << " and " << rows[j].name;
        }
}

// Every caption is shown whole: a label is as wide as its text needs, a
// button's caption leaves room for its frame, a box shows its number.
TEST_F(WindowTest, EveryCaptionFitsItsControl) {
    TMuzForm3* window = OpenWindow();
    for (const SynthesisControl& row : SynthesisControls()) {
        SCOPED_TRACE(row.name);
        QWidget* control = ControlOf(window, row);
        const QFontMetrics metrics(control->font());
        const int needed = metrics.horizontalAdvance(CaptionOf(control));
        if (qobject_cast<QLabel*>(control) != nullptr) {
            EXPECT_LE(needed, control->width());
            EXPECT_LE(metrics.height(), control->height());
        } else if (qobject_cast<QPushButton*>(control) != nullptr) {
            EXPECT_LE(needed, control->width() - ButtonMargins);
            EXPECT_LE(metrics.height(), control->height());
        } else if (auto* box = qobject_cast<QLineEdit*>(control)) {
            EXPECT_LE(needed, box->width() - ButtonMargins);
            EXPECT_LE(metrics.height(), box->height());
        }
    }
    // The labelled boxes' captions stand beside the box they name.
    EXPECT_EQ(window->NomerPosledEEditLabel->buddy(), window->NomerPosledE);
    EXPECT_EQ(window->MinStatEEditLabel->buddy(), window->MinStatE);
}

// The tab stops of the table are 0, 1, 2, ... on exactly the controls that
// take input, and Tab walks them in that order, Shift+Tab back.
TEST_F(WindowTest, TabGoesThroughTheControlsInTheirOrder) {
    TMuzForm3* window = OpenWindow();
    std::vector<std::pair<int, QWidget*>> stops;
    for (const SynthesisControl& row : SynthesisControls()) {
        SCOPED_TRACE(row.name);
        const bool takesInput = row.kind == ControlKind::NumberBox ||
                                row.kind == ControlKind::Button ||
                                row.kind == ControlKind::StepGrid;
        EXPECT_EQ(row.tabOrder >= 0, takesInput);
        if (row.tabOrder >= 0)
            stops.emplace_back(row.tabOrder, ControlOf(window, row));
    }
    std::sort(stops.begin(), stops.end());
    for (std::size_t i = 0; i < stops.size(); ++i)
        EXPECT_EQ(stops[i].first, static_cast<int>(i));
    ASSERT_EQ(stops.size(), 12u);
    // The order of the synthesis window's work: the source melody, the list,
    // then the order, MinStat and the ranks before composing.
    const std::vector<QWidget*> order = {
        window->NomerMelInputE,     window->InputMelodPlay,  window->NomerMelOutputE,
        window->OutputMelodRead,    window->OutputMelodPlay, window->NomerPosledE,
        window->NomerPosledPrimeni, window->MinStatE,        window->StringGrid1,
        window->MelodNewForm,       window->MelodNewPlay,    window->MelodNewAdd,
    };
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(stops[i].second, order[i]) << "tab stop " << i;

    ASSERT_EQ(QApplication::focusWidget(), stops[0].second);
    for (std::size_t i = 1; i <= stops.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), stops[i % stops.size()].second) << "after tab " << i;
    }
    for (std::size_t i = stops.size(); i-- > 0;) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), stops[i].second) << "back to stop " << i;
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
