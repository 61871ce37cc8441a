// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told of the synthesis window, asked through Qt's
// accessibility interfaces as the AT-SPI bridge asks them.
#include <QAccessible>
#include <QDialog>
#include <QFileDialog>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <cmath>
#include <set>

#include "melody_data/MelodyFiles.h"
#include "pianoroll/RollLayout.h"
#include "tests/ui/LaggingOutput.h"
#include "tests/ui/WindowFixture.h"
#include "ui/GalleryDelegate.h"
#include "ui/GalleryModel.h"
#include "ui/GalleryWindow.h"
#include "ui/MelodyView.h"
#include "ui/MelodyViewState.h"
#include "ui/RollWidget.h"
#include "workbench/MelodyFigures.h"

namespace {

QString NameOf(QObject* object) {
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
}

TEST_F(WindowTest, TheWindowIsAFrameAndEveryInputHasANameOfItsOwn) {
    TMuzForm3* window = OpenWindow();
    QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(window);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->role(), QAccessible::Window);
    EXPECT_EQ(frame->text(QAccessible::Name), "VarnelKompozitor  V. 1.0.1");

    // Controls of the same name are told apart by their descriptions.
    std::set<std::pair<QString, QString>> heard;
    for (const SynthesisControl& row : SynthesisControls()) {
        if (row.tabOrder < 0)
            continue;
        SCOPED_TRACE(row.name);
        QAccessibleInterface* control =
            QAccessible::queryAccessibleInterface(window->findChild<QWidget*>(row.name));
        ASSERT_NE(control, nullptr);
        const QString name = control->text(QAccessible::Name).trimmed();
        EXPECT_FALSE(name.isEmpty());
        EXPECT_TRUE(heard.emplace(name, control->text(QAccessible::Description)).second)
            << name.toStdString() << " twice";
    }
    EXPECT_EQ(NameOf(window->NomerMelInputE), "Номер мелодии");
    const std::pair<QWidget*, const char*> described[] = {
        {window->NomerMelInputE, "Номер исходной мелодии"},
        {window->NomerMelOutputE, "Номер мелодии в списке сочинённых"},
        {window->InputMelodPlay, "Играть исходную мелодию"},
        {window->OutputMelodPlay, "Играть мелодию, прочитанную из списка"},
        {window->MelodNewPlay, "Играть новую мелодию"},
    };
    for (const auto& [control, description] : described)
        EXPECT_EQ(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description),
                  Q(description));
}

// Dialogs are dialogs, the export's file dialog as well; a message box stays
// an alert.
TEST_F(WindowTest, DialogsAreDialogsAndMessageBoxesAlerts) {
    TMuzForm3* window = OpenWindow();
    QDialog explanation(window);
    QFileDialog files(window);
    QMessageBox box(window);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&explanation)->role(), QAccessible::Dialog);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&files)->role(), QAccessible::Dialog);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(&box)->role(), QAccessible::AlertMessage);
}

TEST_F(WindowTest, TheGridsCellsHeadersAndRowsSayStepAndRank) {
    TMuzForm3* window = OpenWindow();
    TStringGrid* grid = window->StringGrid1;
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->text(QAccessible::Name), "Ранги шагов");
    ASSERT_NE(table->tableInterface(), nullptr);
    grid->SetCell(2, 1, "5");
    for (int col = 0; col < 7; ++col) {
        SCOPED_TRACE(col);
        const QString step = QString::number(col + 2);
        QAccessibleInterface* stepCell = table->tableInterface()->cellAt(0, col);
        QAccessibleInterface* rankCell = table->tableInterface()->cellAt(1, col);
        ASSERT_NE(stepCell, nullptr);
        ASSERT_NE(rankCell, nullptr);
        EXPECT_EQ(stepCell->text(QAccessible::Name), "шаг " + step);
        EXPECT_EQ(rankCell->text(QAccessible::Name),
                  "шаг " + step + ", ранг " + (col == 2 ? "5" : "1"));
    }
    // The headers, hidden from sight, are among the grid's children as a
    // reader walks them (a cell's own list of its headers is made anew at
    // every call, and never freed).
    QStringList columnHeaders;
    QStringList rowHeaders;
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface* child = table->child(i);
        if (child->role() == QAccessible::ColumnHeader)
            columnHeaders << child->text(QAccessible::Name);
        else if (child->role() == QAccessible::RowHeader)
            rowHeaders << child->text(QAccessible::Name);
    }
    EXPECT_EQ(columnHeaders,
              QStringList({"шаг 2", "шаг 3", "шаг 4", "шаг 5", "шаг 6", "шаг 7", "шаг 8"}));
    EXPECT_EQ(rowHeaders, QStringList({"шаг", "ранг"}));
    // A cell made by typing into an empty one is named as well.
    grid->setItem(1, 6, nullptr);
    grid->setFocus();
    grid->setCurrentCell(1, 6);
    QTest::keyClicks(grid, "7");
    QWidget* editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->Cell(6, 1), "7");
    EXPECT_EQ(table->tableInterface()->cellAt(1, 6)->text(QAccessible::Name), "шаг 8, ранг 7");
}

TEST_F(WindowTest, TheArrowKeysReachTheStepRowWhichStaysFixed) {
    TMuzForm3* window = OpenWindow();
    TStringGrid* grid = window->StringGrid1;
    grid->setFocus();
    grid->setCurrentCell(1, 3);
    QTest::keyClick(grid, Qt::Key_Up);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 3);
    EXPECT_TRUE(grid->selectedItems().isEmpty());
    QTest::keyClicks(grid, "9");
    QTest::keyClick(grid, Qt::Key_Backspace);
    EXPECT_EQ(grid->Cell(3, 0), "5");
    EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr); // no cell editor
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 3);
    // A range drawn with Shift stays in the rank row.
    QTest::keyClick(grid, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(grid->currentRow(), 1);
}

// Shift+F10 opens the context menu that the Menu key opens, and while it is
// open a screen reader finds it among the application's children.
TEST_F(WindowTest, ShiftF10OpensTheContextMenuWhichTheTreeShows) {
    TMuzForm3* window = OpenWindow();
    window->InputMelodPlay->setFocus();
    QStringList entries;
    bool inTree = false;
    QTimer::singleShot(0, [&entries, &inTree] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            entries << action->text();
        QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
        QAccessibleInterface* shown = QAccessible::queryAccessibleInterface(menu);
        for (int i = 0; i < application->childCount(); ++i)
            inTree = inTree || application->child(i) == shown;
        EXPECT_EQ(application->indexOfChild(shown), application->childCount() - 1);
        EXPECT_EQ(shown->parent(), application);
        menu->close();
    });
    QTest::keyClick(window->InputMelodPlay, Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_EQ(entries, QStringList({Q("Нотная лента ..."), Q("Сочинённые мелодии ...")}));
    EXPECT_TRUE(inTree);
    // Closed, it is gone from the tree.
    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    for (int i = 0; i < application->childCount(); ++i)
        EXPECT_NE(application->child(i)->role(), QAccessible::PopupMenu);
}

// The view's roll is named by its title and, while a melody plays, its
// description is the note sounding; once the melody has ended it is quiet.
TEST_F(WindowTest, TheMelodyViewTellsItsTitleAndTheNoteSounding) {
    MelodyViewState::Instance().Reset();
    TMuzForm3* window = OpenWindow();
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    Settle();
    MelodyView* view = MelodyView::Current();
    ASSERT_NE(view, nullptr);
    RollWidget* roll = view->Roll();
    // An output that keeps time as a device does, each request heard at
    // once: what the roll's description is while each note sounds.
    std::vector<QString> sounding;
    SetToneOutputFactory([&sounding, roll]() -> std::unique_ptr<ToneOutput> {
        return std::make_unique<LaggingOutput>(0, [&sounding, roll](std::optional<std::size_t>) {
            sounding.push_back(roll->accessibleDescription());
        });
    });
    Type(window->NomerMelInputE, "3");
    Click(window->InputMelodPlay);
    Settle();
    EXPECT_EQ(NameOf(roll), "Исходная мелодия 3");
    EXPECT_EQ(NameOf(roll), view->TitleLine());
    // The roll's scroll area takes the focus, and says what it shows.
    EXPECT_EQ(NameOf(view->findChild<QScrollArea*>("RollScroll")), "Нотная лента");
    ASSERT_EQ(sounding.size(), 64u);
    const TimedMelody& melody = roll->Melody();
    for (std::size_t i = 0; i < sounding.size(); ++i) {
        const TimedNote& note = melody.notes[i];
        EXPECT_TRUE(sounding[i].startsWith(
            QString("Звучит: Позиция %1: нота %2,").arg(note.position).arg(note.note)))
            << i << ": " << sounding[i].toStdString();
    }
    EXPECT_EQ(roll->accessibleDescription(), "") << "nothing sounds now";
    MelodyViewState::Instance().Reset();
}

// A gallery row is read as all it shows: its number, its longest copied run
// and its range; the list itself has a name.
TEST_F(WindowTest, TheGallerysRowsTellTheTextTheyShow) {
    MelodyViewState::Instance().Reset();
    WriteBytes(OutputFileName, ListRecord(MelodyFrom(7)) + ListRecord(MelodyFrom(20)));
    TMuzForm3* window = OpenWindow();
    QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
    Settle();
    GalleryWindow* gallery = GalleryWindow::Current();
    ASSERT_NE(gallery, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([gallery] { return gallery->Model()->rowCount() == 2; }, 5000));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(gallery->List());
    EXPECT_EQ(list->text(QAccessible::Name), "Сочинённые мелодии");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(gallery)->role(), QAccessible::Window);
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        const MelodyFigures& figures = gallery->Model()->Figures(row);
        const QString shown = QString("Мелодия %1: %2; %3")
                                  .arg(row + 1)
                                  .arg(QString::fromStdString(LongestRunText(figures.longestRun)))
                                  .arg(QString::fromStdString(RangeText(figures)));
        const QModelIndex index = gallery->Model()->index(row);
        EXPECT_EQ(index.data(Qt::AccessibleTextRole).toString(), shown);
        ASSERT_NE(list->tableInterface(), nullptr);
        EXPECT_EQ(list->tableInterface()->cellAt(row, 0)->text(QAccessible::Name), shown);
    }
    gallery->close();
    MelodyViewState::Instance().Reset();
}

double Luminance(QColor c) {
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// How far the most distinct pixel of area stands from the ground: 1 for
// nothing drawn, 21 for black on white.
double BestContrast(const QImage& image, const QRect& area, QColor ground) {
    double best = 1;
    const double g = Luminance(ground);
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const double l = Luminance(image.pixelColor(x, y));
            best = std::max(best, (std::max(l, g) + 0.05) / (std::min(l, g) + 0.05));
        }
    return best;
}

// The first row of model as the gallery paints it under palette, 700 pixels
// wide.
QImage PaintedGalleryRow(const GalleryModel& model, const QPalette& palette) {
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 700, GalleryDelegate::RowHeight);
    option.palette = palette;
    option.font = QApplication::font();
    option.state = QStyle::State_Enabled;
    QImage row(option.rect.size(), QImage::Format_RGB32);
    row.fill(palette.color(QPalette::Base));
    QPainter painter(&row);
    GalleryDelegate(model).paint(&painter, option, model.index(0));
    painter.end();
    return row;
}

// The gallery's range line, the quietest text of a row, is readable on a
// light ground and on a dark one whose own quiet colour is not.
TEST_F(WindowTest, TheGallerysRangeLineIsReadableOnADarkGround) {
    GalleryModel model(state);
    model.SetMelodies({MelodyFrom(7)});
    QPalette dark;
    dark.setColor(QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    dark.setColor(QPalette::PlaceholderText, QColor(0x50, 0x50, 0x50));
    for (const QPalette& palette : {QPalette(Qt::white), dark}) {
        SCOPED_TRACE(palette.color(QPalette::Base).name().toStdString());
        const QImage row = PaintedGalleryRow(model, palette);
        const int line = QFontMetrics(QApplication::font()).lineSpacing();
        const int top = (GalleryDelegate::RowHeight - 3 * line) / 2;
        const QRect rangeLine(GalleryDelegate::TextLeft, top + 2 * line,
                              700 - GalleryDelegate::TextLeft, line);
        EXPECT_GE(BestContrast(row, rangeLine, palette.color(QPalette::Base)), 4.5);
    }
}

// Under a dark colour scheme the rolls are dark as well, the view's and the
// gallery's, and the view's title keeps its contrast; under a light one they
// are as the pictures have them.
TEST_F(WindowTest, TheRollsFollowADarkColourScheme) {
    MelodyViewState::Instance().Reset();
    TMuzForm3* window = OpenWindow();
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    Settle();
    ASSERT_NE(MelodyView::Current(), nullptr);
    RollWidget* roll = MelodyView::Current()->Roll();
    QPalette dark = roll->palette();
    dark.setColor(QPalette::Base, QColor(0x2b, 0x2b, 0x2b));
    dark.setColor(QPalette::Text, QColor(0xe6, 0xe6, 0xe6));
    const QPalette light = roll->palette();
    const QRect titleBand(0, 0, roll->width(), RollMetrics::Margin + RollMetrics::TitleBand);
    for (const bool darkScheme : {false, true}) {
        const QPalette& palette = darkScheme ? dark : light;
        SCOPED_TRACE(darkScheme ? "dark" : "light");
        roll->setPalette(palette);
        const QImage picture = roll->grab().toImage();
        const QColor ground = picture.pixelColor(1, 1);
        EXPECT_EQ(ground.lightness() < 128, darkScheme) << ground.name().toStdString();
        EXPECT_GE(BestContrast(picture, titleBand, ground), 4.5);

        GalleryModel model(state);
        model.SetMelodies({MelodyFrom(7)});
        const QImage row = PaintedGalleryRow(model, palette);
        const QColor thumbnail =
            row.pixelColor(GalleryDelegate::RollLeft + 1, GalleryDelegate::RowHeight / 2);
        EXPECT_EQ(thumbnail.lightness() < 128, darkScheme) << thumbnail.name().toStdString();
    }
    MelodyViewState::Instance().Reset();
}

} // namespace
