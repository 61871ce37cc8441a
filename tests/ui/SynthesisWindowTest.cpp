// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDialog>
#include <QPointer>
#include <QTableWidgetItem>

#include "melody_data/UserMessages.h"
#include "synthesis/Composer.h"
#include "tests/ui/ModalBoxCloser.h"
#include "tests/ui/WindowFixture.h"
#include "ui/toolkit/FormActivation.h"

namespace {

using Messages = std::vector<QString>;

// Drives a real window with mouse clicks and key presses, then checks its boxes, its rank grid,
// the shared melody state, the list file and the recorded tones. OpenWindow also runs the first
// activation, so a test starts from order 1 and ranks of one. Corrections and caught errors arrive
// in `messages`, uncaught ones in `errors`; both collect until cleared, so loops that expect
// messages clear them before each case. Later tests settle which returns to the window count as a
// new activation, which rereads the order and resets the ranks, and which do not.
std::vector<QString> Row(const TStringGrid* grid, int row) {
    std::vector<QString> cells;
    for (int col = 0; col < grid->columnCount(); ++col)
        cells.push_back(grid->Cell(col, row));
    return cells;
}

// Grid column c holds step c + 2: column 0 is step 2 and column 6 is step 8. Tests that compare a
// cell with state.NomerMax, which is indexed by step, rely on this offset.
const std::vector<QString> StepNumbers = {"2", "3", "4", "5", "6", "7", "8"};
// The ranks that a successful activation writes into row 1, one for each of the seven columns.
const std::vector<QString> AllOnes(7, QStringLiteral("1"));

// Types a rank into row 1 as a person does: click the cell, type, Enter.
void TypeRank(TStringGrid* grid, int col, const QString& text) {
    // The model takes the row first and then the column, while Cell and SetCell take the column
    // first. visualRect gives viewport coordinates, so the click has to go to the viewport and not
    // to the grid.
    const QRect cell = grid->visualRect(grid->model()->index(1, col));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // An empty text has no first character to open the editor with. F2 opens it on the present
    // rank instead, which is then selected and deleted before Return.
    if (text.isEmpty()) {
        QTest::keyClick(grid, Qt::Key_F2);
        QWidget* editor = grid->indexWidget(grid->currentIndex());
        // A failed ASSERT returns from this helper alone; the calling test goes on with the
        // failure recorded.
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Backspace);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        return;
    }
    // The first character goes to the grid and opens the editor, the rest must go to the editor
    // itself. For "12" the grid gets "1" and the editor gets "2".
    QTest::keyClicks(grid, text.left(1));

    QWidget* editor = grid->indexWidget(grid->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    // The delegate takes the text in from the event loop.
    QCoreApplication::processEvents();
}

TEST_F(WindowTest, NewWindowShowsOnesStepNumbersAndReadsOrderOne) {
    // Order 2 is put in before the window opens, so finding 1 afterwards shows that the activation
    // read the order from the box.
    state.NomerPosled = 2;
    TMuzForm3* window = OpenWindow();
    for (QLineEdit* box :
         {window->NomerMelInputE, window->NomerMelOutputE, window->NomerPosledE, window->MinStatE})
        EXPECT_EQ(box->text(), "1") << box->objectName().toStdString();
    EXPECT_EQ(Row(window->StringGrid1, 0), StepNumbers);
    EXPECT_EQ(Row(window->StringGrid1, 1), AllOnes);
    EXPECT_EQ(state.NomerPosled, 1);
    EXPECT_EQ(state.Posled, Order(1));
    EXPECT_EQ(QApplication::focusWidget(), window->NomerMelInputE);
    EXPECT_EQ(messages, Messages{});
    EXPECT_EQ(errors, Messages{});
}

// `melodyPlayed` serves twice: as the number expected in the state and as the index into
// InputMelod of the melody whose tones must sound.
struct SourceCase {
    const char* typed;
    std::vector<const char*> messages;
    const char* boxAfter;
    int melodyPlayed;
};

// A number out of range is corrected and played, not refused: "12" brings the message, puts "11"
// in the box and plays melody 11. "000" converts to 0 and so takes the same path as "0".
TEST_F(WindowTest, SourceNumberIsBroughtIntoOneToElevenWithItsMessage) {
    const SourceCase cases[] = {
        {"0", {SourceBelowOneMessage}, "1", 1},
        {"12", {SourceAboveElevenMessage}, "11", 11},
        {"1", {}, "1", 1},
        {"11", {}, "11", 11},
        {"7", {}, "7", 7},
        {"000", {SourceBelowOneMessage}, "1", 1},
        {"99999", {SourceAboveElevenMessage}, "11", 11},
    };
    TMuzForm3* window = OpenWindow();
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both lists would otherwise still hold the previous case's entries, and the comparisons
        // below are with this one click.
        messages.clear();
        recorder.requests.clear();
        Type(window->NomerMelInputE, c.typed);
        Click(window->InputMelodPlay);
        Messages expected;
        for (const char* m : c.messages)
            expected.push_back(Q(m));
        EXPECT_EQ(messages, expected);
        EXPECT_EQ(window->NomerMelInputE->text(), c.boxAfter);
        EXPECT_EQ(state.NomerMelInput, c.melodyPlayed);
        EXPECT_EQ(recorder.requests, TonesOf(state.InputMelod[c.melodyPlayed]));
        EXPECT_EQ(state.ToneDur, 400);
    }
    EXPECT_EQ(errors, Messages{});
}

TEST_F(WindowTest, SourceConversionErrorIsCaughtAndNothingPlays) {
    // The digit strings fail by their size: 12345678901 is above 2147483647, the largest signed
    // 32-bit integer. 99999 in the test above still converts and is then corrected to 11.
    const char* const typed[] = {"", "12345678901", "99999999999999"};
    TMuzForm3* window = OpenWindow();
    for (const char* text : typed) {
        SCOPED_TRACE(text);
        messages.clear();
        // 4 is a mark. Finding it again after the click shows that a failed conversion does not
        // touch the number in the state.
        state.NomerMelInput = 4;
        Type(window->NomerMelInputE, text);
        Click(window->InputMelodPlay);
        EXPECT_EQ(messages, Messages{Q(WrongNumberMessage)});
        EXPECT_EQ(window->NomerMelInputE->text(), text);
        EXPECT_EQ(state.NomerMelInput, 4);
        EXPECT_TRUE(recorder.requests.empty());
    }
    // Pasted text that is no number is caught the same way.
    messages.clear();
    // setText fills the box without key presses, so letters get in whatever the box accepts from
    // the keyboard.
    window->NomerMelInputE->setText("abc");
    Click(window->InputMelodPlay);
    EXPECT_EQ(messages, Messages{Q(WrongNumberMessage)});
    EXPECT_EQ(window->NomerMelInputE->text(), "abc");
    EXPECT_EQ(errors, Messages{});
}

// `melodyRead` points to the melody expected in state.OutputMelod; the two are compared by value.
struct ReadCase {
    const char* typed;
    std::vector<const char*> messages;
    const char* boxAfter;
    int numberAfter;
    const TMelod* melodyRead;
};

// The read-back rule itself is the workbench's (ListMelodyStepsTest); here
// the window's part of it: the typed number reaches the step, its messages
// reach the message box, and the box shows the number of the melody read.
TEST_F(WindowTest, ReadShowsTheStepsMessagesAndTheNumberReadInTheBox) {
    // The list holds two melodies here. "5" lies past its end, so the second is read and the box
    // goes to "2"; "0" is brought up to the first.
    const ReadCase cases[] = {
        {"0", {NoSuchMelodyFirstReadMessage}, "1", 1, &ListMelody1},
        {"2", {}, "2", 2, &ListMelody2},
        {"5", {NoSuchMelodyLastReadMessage}, "2", 2, &ListMelody2},
    };
    TMuzForm3* window = OpenWindow();
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        Type(window->NomerMelOutputE, c.typed);
        Click(window->OutputMelodRead);
        Messages expected;
        for (const char* m : c.messages)
            expected.push_back(Q(m));
        EXPECT_EQ(messages, expected);
        EXPECT_EQ(window->NomerMelOutputE->text(), c.boxAfter);
        EXPECT_EQ(state.NomerMelOutput, c.numberAfter);
        EXPECT_EQ(state.OutputMelod, *c.melodyRead);
    }
    EXPECT_EQ(errors, Messages{});
}

TEST_F(WindowTest, ReadConversionErrorIsCaughtAndNothingIsRead) {
    TMuzForm3* window = OpenWindow();
    // Set after opening as a mark: 9 must survive the failed conversion, and the output melody
    // must still be the empty one from before any read.
    state.NomerMelOutput = 9;
    Type(window->NomerMelOutputE, "");
    Click(window->OutputMelodRead);
    EXPECT_EQ(messages, Messages{Q(WrongNumberMessage)});
    EXPECT_EQ(window->NomerMelOutputE->text(), "");
    EXPECT_EQ(state.NomerMelOutput, 9);
    EXPECT_EQ(state.OutputMelod, TMelod{});
    EXPECT_EQ(errors, Messages{});
}

TEST_F(WindowTest, ReadThenPlayPlaysTheMelodyReadBack) {
    TMuzForm3* window = OpenWindow();
    Click(window->OutputMelodPlay);
    // Nothing was read yet: the zeros of the start are no notes to sound.
    const std::size_t before = recorder.requests.size();
    Type(window->NomerMelOutputE, "2");
    Click(window->OutputMelodRead);
    Type(window->NomerMelOutputE, "1"); // not consulted by "Играть"
    Click(window->OutputMelodPlay);
    // Compares from `before` onwards, so what the first play recorded, ahead of any read, does not
    // enter the result.
    const std::vector<ToneRecorder::Request> played(recorder.requests.begin() + before,
                                                    recorder.requests.end());
    EXPECT_EQ(played, TonesOf(ListMelody2));
}

struct OrderCase {
    const char* typed;
    const char* boxAfter;
    int orderRead;
};

// The converted value decides, not the text: "001" is 1 and reads order 1, while "0" and "5" both
// read order 2 and have the box rewritten to "2". Unlike the source and read numbers, this
// correction brings no message.
TEST_F(WindowTest, ApplyReadsOrderTwoForEveryNumberButOneAndShowsIt) {
    const OrderCase cases[] = {
        {"5", "2", 2}, {"1", "1", 1}, {"0", "2", 2}, {"2", "2", 2}, {"001", "1", 1},
    };
    TMuzForm3* window = OpenWindow();
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.typed);
        Type(window->NomerPosledE, c.typed);
        Click(window->NomerPosledPrimeni);
        EXPECT_EQ(window->NomerPosledE->text(), c.boxAfter);
        EXPECT_EQ(state.NomerPosled, c.orderRead);
        EXPECT_EQ(state.Posled, Order(c.orderRead));
    }
    EXPECT_EQ(messages, Messages{});
    EXPECT_EQ(errors, Messages{});
}

TEST_F(WindowTest, ComposeTakesMinStatAndRanksFromTheWindow) {
    TMuzForm3* window = OpenWindow();
    // Columns 0, 3 and 6 are steps 2, 5 and 8, the indexes set in `ranks` below. The 0 and the 12
    // reach the state unchanged: ranks are not corrected as MinStat is.
    TypeRank(window->StringGrid1, 0, "3");
    TypeRank(window->StringGrid1, 3, "0");
    TypeRank(window->StringGrid1, 6, "12");
    Type(window->MinStatE, "0");
    Click(window->MelodNewForm);

    EXPECT_EQ(messages, Messages{Q(MinStatBelowOneMessage)});
    EXPECT_EQ(window->MinStatE->text(), "1");
    EXPECT_EQ(state.MinStat, 1);
    // Indexed by step, so element 0 stays 0 and is outside the loop. Step 1 has no column in the
    // grid, yet its rank is expected to be 1.
    std::array<std::int32_t, MelodyLength + 1> ranks{};
    for (int s = 1; s <= MelodyLength; ++s)
        ranks[s] = 1;
    ranks[2] = 3;
    ranks[5] = 0;
    ranks[8] = 12;
    EXPECT_EQ(state.NomerMax, ranks);

    // The same composition, made directly from a fresh start.
    MelodyState expected;
    // The two melodies can match only if composing repeats itself from an equal start. This state
    // therefore gets the order, the ranks and the MinStat in effect in the window, which is the
    // corrected 1 and not the typed 0.
    StartUp(expected);
    expected.Posled = Order(1);
    expected.NomerMax = ranks;
    expected.MinStat = 1;
    ComposeMelodNew(expected);
    EXPECT_EQ(state.MelodNew, expected.MelodNew);
    // Without this check the comparison above would also pass if neither side had composed
    // anything.
    EXPECT_NE(state.MelodNew, TMelod{});
    EXPECT_EQ(errors, Messages{});
}

TEST_F(WindowTest, ComposeShowsTheOrderInEffectInItsBox) {
    TMuzForm3* window = OpenWindow();
    Type(window->NomerPosledE, "5");
    Click(window->MelodNewForm);
    // "5" was not read: order 1 from the activation is in effect.
    EXPECT_EQ(window->NomerPosledE->text(), "1");
    EXPECT_EQ(state.Posled, Order(1));

    // This time the window is left and entered again, so the activation reads the box: 5 is not 1,
    // which gives order 2. The text stays "5" until composing rewrites it to "2".
    Type(window->NomerPosledE, "5");
    Activate(owner.get());
    Activate(window);
    EXPECT_EQ(state.Posled, Order(2));
    EXPECT_EQ(window->NomerPosledE->text(), "5");
    Click(window->MelodNewForm);
    EXPECT_EQ(window->NomerPosledE->text(), "2");
    EXPECT_EQ(errors, Messages{});
}

// The three conversions that no handler catches reach the error dialog with
// the conversion's text and a full stop; the rest of the handler is skipped.
TEST_F(WindowTest, ApplyWithAnEmptiedBoxReachesTheErrorDialog) {
    TMuzForm3* window = OpenWindow();
    // 77 is a mark that a reread of the order would overwrite. It is set after opening, because
    // the first activation fills Posled.
    state.Posled[1] = 77;
    Type(window->NomerPosledE, "");
    Click(window->NomerPosledPrimeni);
    EXPECT_EQ(errors, Messages{"'''' is not a valid integer value."});
    EXPECT_EQ(window->NomerPosledE->text(), "");
    EXPECT_EQ(state.Posled[1], 77);
    EXPECT_EQ(messages, Messages{});
}

TEST_F(WindowTest, ComposeWithAnEmptiedMinStatChangesNothing) {
    TMuzForm3* window = OpenWindow();
    // Both marks are set after opening, so the activation cannot replace them. MinStat fails to
    // convert before any rank is taken over, which is why the 9 survives as well.
    state.MinStat = 42;
    state.NomerMax[3] = 9;
    Type(window->MinStatE, "");
    Click(window->MelodNewForm);
    EXPECT_EQ(errors, Messages{"'''' is not a valid integer value."});
    EXPECT_EQ(state.MinStat, 42);
    EXPECT_EQ(state.NomerMax[3], 9);
    EXPECT_EQ(state.MelodNew, TMelod{});
    EXPECT_EQ(messages, Messages{});
}

TEST_F(WindowTest, ComposeWithAnEmptiedRankKeepsTheMinStatCorrectionOnly) {
    TMuzForm3* window = OpenWindow();
    // Three inputs show how far the handler gets. MinStat is corrected from 0 to 1 and stored,
    // then the rank in column 2 fails to convert, so neither the composition nor the rewriting of
    // the order box to "1" is reached.
    Type(window->MinStatE, "0");
    Type(window->NomerPosledE, "5");
    TypeRank(window->StringGrid1, 2, "");
    Click(window->MelodNewForm);
    EXPECT_EQ(messages, Messages{Q(MinStatBelowOneMessage)});
    EXPECT_EQ(errors, Messages{"'''' is not a valid integer value."});
    EXPECT_EQ(window->MinStatE->text(), "1");
    EXPECT_EQ(state.MinStat, 1);
    EXPECT_EQ(state.MelodNew, TMelod{});
    EXPECT_EQ(window->NomerPosledE->text(), "5");
}

// The keys that open a rank cell's editor: a typed character replaces the
// rank, Backspace empties it, Return opens it with the rank to edit and
// closes it again.
struct RankKeysCase {
    const char* name;
    std::vector<Qt::Key> keys; // after a click on the cell holding "1"
    const char* typed;         // then typed, and Return
    const char* rank;
};

TEST_F(WindowTest, KeysOpenTheRankEditorAsTypingDoes) {
    // In the fourth case End puts the cursor behind the 1, so the 5 makes 15. In the last case the
    // second Return is the one sent after the typing below.
    const RankKeysCase cases[] = {
        {"a digit replaces the rank", {}, "4", "4"},
        {"Backspace empties the rank", {Qt::Key_Backspace}, "", ""},
        {"Backspace, then digits", {Qt::Key_Backspace}, "23", "23"},
        {"Return, End and a digit add to the rank", {Qt::Key_Return, Qt::Key_End}, "5", "15"},
        {"Return twice leaves the rank", {Qt::Key_Return}, "", "1"},
    };
    TMuzForm3* window = OpenWindow();
    TStringGrid* grid = window->StringGrid1;
    for (const RankKeysCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case from the same rank, since the one before has left its own result in
        // this cell.
        grid->SetCell(3, 1, "1");
        const QRect cell = grid->visualRect(grid->model()->index(1, 3));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // The focus is looked up again for every key: the key that opens the editor moves the
        // focus from the grid to it, and the next one must arrive there.
        for (Qt::Key key : c.keys)
            QTest::keyClick(QApplication::focusWidget(), key);
        QTest::keyClicks(QApplication::focusWidget(), c.typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->Cell(3, 1), c.rank);
        // No widget at the current index means that the closing Return has ended the editing.
        EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr) << "the editor is still open";
    }
}

struct GridTabCase {
    const char* name;
    const char* typed; // into the cell of step 4 before the key; "" opens no editor
    Qt::Key key;       // Tab, or Backtab, which Shift+Tab gives
    const char* rank;  // what the cell holds afterwards
};

// Tab leaves the grid for the next control, "Формировать", and Shift+Tab for
// the one before, MinStat, whether a cell is being edited or not; Space then
// presses the button instead of blanking a rank.
TEST_F(WindowTest, TabLeavesTheGridAlsoFromAnOpenCellEditor) {
    const GridTabCase cases[] = {
        {"Tab from a cell", "", Qt::Key_Tab, "1"},
        {"Tab from an open editor", "4", Qt::Key_Tab, "4"},
        {"Tab from an editor holding two digits", "27", Qt::Key_Tab, "27"},
        {"Shift+Tab from a cell", "", Qt::Key_Backtab, "1"},
        {"Shift+Tab from an open editor", "5", Qt::Key_Backtab, "5"},
    };
    TMuzForm3* window = OpenWindow();
    TStringGrid* grid = window->StringGrid1;
    for (const GridTabCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole row goes back to ones, not just the cell under test, so the check of the row
        // below also shows that no neighbour was changed.
        for (int col = 0; col < grid->columnCount(); ++col)
            grid->SetCell(col, 1, "1");
        const QRect cell = grid->visualRect(grid->model()->index(1, 2));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        // The first key opens the editor, the others go to it.
        for (const char* key = c.typed; *key != '\0'; ++key)
            QTest::keyClicks(QApplication::focusWidget(), QString(QChar(*key)));
        // Makes sure that Tab really starts from an open editor; otherwise such a case could pass
        // while testing a plain cell.
        if (*c.typed != '\0') {
            ASSERT_NE(grid->indexWidget(grid->currentIndex()), nullptr) << "no editor open";
        }
        QTest::keyClick(QApplication::focusWidget(), c.key);
        QCoreApplication::processEvents();
        // The casts give both branches one common type, which the conditional operator needs here.
        QWidget* expected = c.key == Qt::Key_Tab ? static_cast<QWidget*>(window->MelodNewForm)
                                                 : static_cast<QWidget*>(window->MinStatE);
        EXPECT_EQ(QApplication::focusWidget(), expected)
            << "focus on " << QApplication::focusWidget()->objectName().toStdString();
        EXPECT_EQ(grid->indexWidget(grid->currentIndex()), nullptr) << "an editor is open";
        // The extra parentheses keep the macro from splitting its arguments at the commas inside
        // the braces.
        EXPECT_EQ(Row(grid, 1), (std::vector<QString>{"1", "1", c.rank, "1", "1", "1", "1"}));
    }
    // Space after Tab composes with the ranks as typed.
    const QRect cell = grid->visualRect(grid->model()->index(1, 3));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClicks(QApplication::focusWidget(), "3");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // Space goes to whichever widget has the focus, so the rest means nothing unless that is the
    // button.
    ASSERT_EQ(QApplication::focusWidget(), window->MelodNewForm);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    Settle();
    EXPECT_EQ(errors, Messages{});
    // Column 2 still holds the 5 of the last table case and column 3 the 3 just typed. They are
    // steps 4 and 5, the indexes checked next.
    EXPECT_EQ(Row(grid, 1), (std::vector<QString>{"1", "1", "5", "3", "1", "1", "1"}));
    EXPECT_EQ(state.NomerMax[4], 5);
    EXPECT_EQ(state.NomerMax[5], 3);
    EXPECT_NE(state.MelodNew, TMelod{}) << "nothing was composed";
}

TEST_F(WindowTest, ARankEmptiedWithBackspaceStopsTheComposition) {
    TMuzForm3* window = OpenWindow();
    TStringGrid* grid = window->StringGrid1;
    const QRect cell = grid->visualRect(grid->model()->index(1, 5));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    // Backspace opens the editor with the rank emptied, and no Return follows. The composition
    // must therefore see the text of the open editor; with the cell's former "1" it would have
    // gone through.
    QTest::keyClick(grid, Qt::Key_Backspace);
    Click(window->MelodNewForm); // the editor is still open
    EXPECT_EQ(errors, Messages{"'''' is not a valid integer value."});
    EXPECT_EQ(state.MelodNew, TMelod{});
}

TEST_F(WindowTest, ActivationWithANonNumberReachesTheErrorDialogAndKeepsTheGrid) {
    TMuzForm3* window = OpenWindow();
    TypeRank(window->StringGrid1, 1, "4");
    window->NomerPosledE->setText("12a"); // pasted
    // The conversion fails before the order is read and before the grid is filled, so this mark
    // and the typed 4 both outlast an activation that would otherwise replace them.
    state.Posled[1] = 77;
    Activate(owner.get());
    Activate(window);
    // The message sets the rejected text between doubled quotes, which is why an emptied box gives
    // four quotes in a row elsewhere.
    EXPECT_EQ(errors, Messages{"''12a'' is not a valid integer value."});
    EXPECT_EQ(window->StringGrid1->Cell(1, 1), "4");
    EXPECT_EQ(state.Posled[1], 77);
}

TEST_F(WindowTest, MovingToTheWindowFromAnotherResetsTheRanks) {
    TMuzForm3* window = OpenWindow();
    TypeRank(window->StringGrid1, 0, "3");
    TypeRank(window->StringGrid1, 5, "7");
    EXPECT_EQ(Row(window->StringGrid1, 1),
              (std::vector<QString>{"3", "1", "1", "1", "1", "7", "1"}));
    Activate(owner.get());
    // The typed rank is still there: the reset comes with the return to the window, not with
    // leaving it.
    EXPECT_EQ(window->StringGrid1->Cell(0, 1), "3");
    Activate(window);
    EXPECT_EQ(Row(window->StringGrid1, 1), AllOnes);
    EXPECT_EQ(Row(window->StringGrid1, 0), StepNumbers);
}

TEST_F(WindowTest, AClickThatActivatesTheWindowIsHandledAfterTheActivation) {
    TMuzForm3* window = OpenWindow();
    TypeRank(window->StringGrid1, 0, "3");
    Activate(owner.get());
    // The activation and the click come in one batch: the click is delivered
    // before the event loop has come round to the activation's own call.
    QApplication::setActiveWindow(window);
    ASSERT_EQ(QApplication::activeWindow(), window);
    // The handler must find the reset already done. A rank of 1 for step 2, and not the typed 3,
    // shows that the activation's work ran before the click's.
    Click(window->MelodNewForm);
    EXPECT_EQ(state.NomerMax[2], 1);
    EXPECT_EQ(window->StringGrid1->Cell(0, 1), "1");
    // Lets the activation's own call come round. It must find its work done and not repeat it
    // after the composition.
    Settle();
    EXPECT_EQ(state.NomerMax[2], 1) << "the activation ran twice or late";
    EXPECT_EQ(errors, Messages{});
}

TEST_F(WindowTest, AnOpenCellEditorIsResetToo) {
    TMuzForm3* window = OpenWindow();
    const QRect cell = window->StringGrid1->visualRect(window->StringGrid1->model()->index(1, 4));
    QTest::mouseClick(window->StringGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    // No Return follows, so the 9 is only in the open editor when the window is left. Column 4 is
    // step 6; if the editor's text outlived the reset, the composition would take 9 there instead
    // of 1.
    QTest::keyClicks(window->StringGrid1, "9");
    ASSERT_NE(window->StringGrid1->indexWidget(window->StringGrid1->currentIndex()), nullptr);
    Activate(owner.get());
    Activate(window);
    Click(window->MelodNewForm);
    EXPECT_EQ(state.NomerMax[6], 1);
}

TEST_F(WindowTest, ComingBackFromItsOwnMessageBoxDoesNotResetTheRanks) {
    TMuzForm3* window = OpenWindow();
    TypeRank(window->StringGrid1, 0, "3");
    Type(window->NomerMelInputE, "0");
    SetMessageBoxHooksForTests({}); // the real box this time
    BoxSeen seen;
    // Must be arranged before the click, which does not return until the real box has been closed.
    // `seen` is filled while the box is up and read afterwards.
    CloseModalBoxWhenShown(seen);
    Click(window->InputMelodPlay);
    EXPECT_TRUE(seen.seen);
    EXPECT_TRUE(seen.wasActiveWindow);
    EXPECT_EQ(seen.text, Q(SourceBelowOneMessage));
    EXPECT_EQ(seen.caption, "ui_tests");
    // Noted before the explicit activation below, which would hide whether the window had become
    // active by itself. It only goes into the failure text.
    const bool activeAgain = QApplication::activeWindow() == window;
    Activate(window); // as the window manager hands activation back
    Settle();
    EXPECT_EQ(window->StringGrid1->Cell(0, 1), "3") << "came back by itself: " << activeAgain;
    EXPECT_EQ(window->NomerMelInputE->text(), "1");
    // The handler goes on once the box has closed: the 0 was corrected to 1, so melody 1 is
    // played.
    EXPECT_EQ(recorder.requests, TonesOf(state.InputMelod[1]));
}

// What the window manager and the user do while one of the window's own
// boxes is up and after it has closed, and whether the ranks typed before it
// are reset.
enum class Step { ActivateMain, ActivateWindow, PressInMain };

// The steps in `whileUp` run between the opening and the closing of the box, those in `afterwards`
// once it has closed. `reset` tells whether the typed 3 must have gone back to 1.
struct BoxClosing {
    const char* name;
    std::vector<Step> whileUp;
    std::vector<Step> afterwards;
    bool reset;
};

// The names also become parts of the test names, so they must be unique and free of spaces, unlike
// those in the tables above.
const BoxClosing BoxClosings[] = {
    {"BackToTheWindow", {}, {Step::ActivateWindow}, false},
    // openbox: the main window first, then the box's owner.
    {"MainWindowFirst", {}, {Step::ActivateMain, Step::ActivateWindow}, false},
    // The owner asks to be active again by itself.
    {"MainWindowOnly", {}, {Step::ActivateMain}, false},
    {"WhileUpAndAfter",
     {Step::ActivateMain, Step::ActivateWindow},
     {Step::ActivateMain, Step::ActivateWindow},
     false},
    // Once back, a move to another window counts again.
    {"BackThenAMove", {}, {Step::ActivateWindow, Step::ActivateMain, Step::ActivateWindow}, true},
    // A click in the main window is the user's move there.
    {"ClickInTheMainWindow", {}, {Step::PressInMain, Step::ActivateWindow}, true},
};

// GoogleTest finds this overload through the type's namespace and prints the name of a case
// instead of its raw bytes.
void PrintTo(const BoxClosing& closing, std::ostream* out) {
    *out << closing.name;
}

class BoxClosingTest : public WindowTest, public testing::WithParamInterface<BoxClosing> {};

TEST_P(BoxClosingTest, OnlyTheUsersOwnMoveResetsTheRanks) {
    TMuzForm3* window = OpenWindow();
    TypeRank(window->StringGrid1, 0, "3");
    // A failed ASSERT in here leaves the lambda, not the test: the remaining steps are skipped and
    // the checks at the end still run.
    auto run = [&](const std::vector<Step>& steps) {
        for (Step step : steps) {
            if (step == Step::ActivateWindow) {
                Activate(window);
            } else if (step == Step::ActivateMain) {
                Activate(owner.get());
            } else {
                // Pressed before the window manager gets round to the
                // owner's request: the main window is still the active one.
                owner->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(owner.get()));
                QApplication::setActiveWindow(owner.get());
                QTest::mouseClick(owner.get(), Qt::LeftButton);
                Settle();
            }
        }
    };
    // The box itself takes the activation while it is up.
    QDialog box(window);
    // The test plays the part of the message box: the opening is announced before the box can take
    // the activation, and the closing is reported after it is hidden. Both calls name the window
    // that owns the box.
    FormActivation::Instance().ModalBoxOpened(window);
    box.show();
    Activate(&box);
    run(GetParam().whileUp);
    box.hide();
    FormActivation::Instance().ModalBoxClosed(window);
    run(GetParam().afterwards);
    Settle();
    EXPECT_EQ(window->StringGrid1->Cell(0, 1), GetParam().reset ? "1" : "3");
    // Where the ranks are kept, the window must also have ended up active. In MainWindowOnly no
    // step activates it, so there the check rests on the window's own request.
    if (!GetParam().reset) {
        EXPECT_EQ(QApplication::activeWindow(), window);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BoxClosingTest, testing::ValuesIn(BoxClosings),
                         [](const testing::TestParamInfo<BoxClosing>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(WindowTest, TheBoxBelongsToTheWindowWhoseCommandShowsIt) {
    TMuzForm3* window = OpenWindow();
    Type(window->MinStatE, "0");
    SetMessageBoxHooksForTests({}); // the real box this time
    // The window manager has handed activation elsewhere meanwhile.
    FormActivation::Instance().ModalBoxOpened(window);
    FormActivation::Instance().ModalBoxClosed(window);
    QApplication::setActiveWindow(owner.get());
    // The click waits inside the modal box's event loop. The timer, started beforehand, fires
    // there, notes the box's parent and closes the box so that the click can return. If no modal
    // box is up, the pointer stays null and the check fails.
    QPointer<QWidget> boxOwner;
    QTimer::singleShot(20, [&boxOwner] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            boxOwner = box->parentWidget();
            box->close();
        }
    });
    Click(window->MelodNewForm);
    EXPECT_EQ(boxOwner, window);
}

TEST_F(WindowTest, ComingBackFromADialogDoesNotResetTheRanks) {
    TMuzForm3* window = OpenWindow();
    TypeRank(window->StringGrid1, 0, "3");
    state.NomerPosled = 2; // changed elsewhere; an activation would read order 1
    QDialog dialog(window);
    dialog.show();
    Activate(&dialog);
    dialog.hide();
    Activate(window);
    EXPECT_EQ(window->StringGrid1->Cell(0, 1), "3");
    EXPECT_EQ(state.NomerPosled, 2);
}

TEST_F(WindowTest, AnotherWindowOfOursCountsAlsoWhenOnlyADialogCameBetween) {
    TMuzForm3* window = OpenWindow();
    TypeRank(window->StringGrid1, 0, "3");
    Activate(owner.get());
    // The dialog belongs to the main window, which was active just before it. The return thus
    // comes from another window and resets the 3 to 1, whereas in the test above the window itself
    // was the last one active before its dialog.
    QDialog dialog(owner.get());
    dialog.show();
    Activate(&dialog);
    dialog.hide();
    Activate(window);
    EXPECT_EQ(window->StringGrid1->Cell(0, 1), "1");
}

TEST_F(WindowTest, TwoWindowsShareTheOneMelodyState) {
    TMuzForm3* first = OpenWindow();
    TMuzForm3* second = OpenWindow();
    EXPECT_EQ(FormActivation::Instance().LastActiveWindow(), second);

    Activate(first);
    // The state is shared in both directions: what the first window composes is played from the
    // second, and what the second reads from the list is played from the first.
    Click(first->MelodNewForm);
    ASSERT_NE(state.MelodNew, TMelod{});
    Activate(second);
    recorder.requests.clear();
    Click(second->MelodNewPlay);
    EXPECT_EQ(recorder.requests, TonesOf(state.MelodNew));

    Type(second->NomerMelOutputE, "2");
    Click(second->OutputMelodRead);
    Activate(first);
    recorder.requests.clear();
    Click(first->OutputMelodPlay);
    EXPECT_EQ(recorder.requests, TonesOf(ListMelody2));

    // Each activation reads the order named in the window moved to.
    Type(first->NomerPosledE, "3");
    // The second window's box still says 1, so order 1 is read. Going back to the first reads its
    // 3, which was typed but not applied, and that gives order 2.
    Activate(second);
    EXPECT_EQ(state.Posled, Order(1));
    Activate(first);
    EXPECT_EQ(state.Posled, Order(2));
    EXPECT_EQ(errors, Messages{});
}

TEST_F(WindowTest, AppendTwiceAppendsTwoEqualLinesAndConfirmsTwice) {
    // Kept so that the whole file can be compared byte for byte: the lines already there must stay
    // as they are, with the two new ones after them.
    const std::string before = ReadBytes(OutputFileName);
    TMuzForm3* window = OpenWindow();
    Click(window->MelodNewForm);
    Click(window->MelodNewAdd);
    Click(window->MelodNewAdd);
    EXPECT_EQ(ReadBytes(OutputFileName),
              before + ListRecord(state.MelodNew) + ListRecord(state.MelodNew));
    EXPECT_EQ(messages, (Messages{Q(MelodyAppendedMessage), Q(MelodyAppendedMessage)}));
    EXPECT_EQ(errors, Messages{});

    // The appended melody reads back as the third.
    Type(window->NomerMelOutputE, "3");
    Click(window->OutputMelodRead);
    EXPECT_EQ(state.OutputMelod, state.MelodNew);
}

TEST_F(WindowTest, FailedAppendReportsTheFileErrorAndConfirmsNothing) {
    std::filesystem::remove(OutputFileName);
    TMuzForm3* window = OpenWindow();
    // Appending needs a list file that exists. It reports the missing one, does not create it, and
    // does not get as far as the confirmation.
    Click(window->MelodNewAdd);
    EXPECT_EQ(errors, Messages{"The specified file was not found."});
    EXPECT_EQ(messages, Messages{});
    EXPECT_FALSE(std::filesystem::exists(OutputFileName));
}

TEST_F(WindowTest, MissingListFileOnReadReachesTheErrorDialogAndTheBoxKeepsItsText) {
    std::filesystem::remove(OutputFileName);
    TMuzForm3* window = OpenWindow();
    // The 0 is corrected, with its message, before the file is opened, so both a message and an
    // error appear. The box is rewritten only after a successful read, hence it keeps "0" and does
    // not change to "1".
    Type(window->NomerMelOutputE, "0");
    Click(window->OutputMelodRead);
    EXPECT_EQ(messages, Messages{Q(NoSuchMelodyFirstReadMessage)});
    EXPECT_EQ(errors, Messages{"The specified file was not found."});
    EXPECT_EQ(window->NomerMelOutputE->text(), "0");
}

TEST_F(WindowTest, MissingOrderFileLeavesTheGridEmptyAndComposeStopsAtItsFirstCell) {
    std::filesystem::remove(PosledFileName);
    TMuzForm3* window = OpenWindow();
    EXPECT_EQ(errors, Messages{"The specified file was not found."});
    // Seven default strings stand for the empty cells; Qt compares null and empty strings as
    // equal.
    EXPECT_EQ(Row(window->StringGrid1, 0), std::vector<QString>(7));
    EXPECT_EQ(Row(window->StringGrid1, 1), std::vector<QString>(7));

    errors.clear();
    // Apply fails on the same file, and the box keeps its "1".
    Click(window->NomerPosledPrimeni);
    EXPECT_EQ(errors, Messages{"The specified file was not found."});
    EXPECT_EQ(window->NomerPosledE->text(), "1");

    errors.clear();
    Click(window->MelodNewForm);
    EXPECT_EQ(errors, Messages{"'''' is not a valid integer value."});
    EXPECT_EQ(state.MelodNew, TMelod{});

    // Once the file is back, the next activation fills the grid.
    WriteBytes(PosledFileName, OrderLine(1) + OrderLine(2));
    errors.clear();
    // The window has to be left first, so that coming back counts as a new activation.
    Activate(owner.get());
    Activate(window);
    EXPECT_EQ(errors, Messages{});
    EXPECT_EQ(Row(window->StringGrid1, 1), AllOnes);
}

TEST_F(WindowTest, PlayingHoldsOtherHandlersUntilItHasEnded) {
    TMuzForm3* window = OpenWindow();
    // Composed beforehand, so that the second play has a melody of its own to sound after the
    // source melody.
    Click(window->MelodNewForm);
    recorder.requests.clear();
    int tones = 0;
    bool heldDuringPlay = false;
    onTone = [&] {
        // Only the first tone asks for the other play. Without this test each further tone would
        // ask again, and the list expected below has room for one.
        if (++tones != 1)
            return;
        heldDuringPlay = ProgramHeld();
        // Something other than user input asks for another handler while
        // the melody plays, and the window repaints.
        window->MelodNewPlay->click();
        window->repaint();
        // Gives the requested handler its chance to run in the middle of the play. Because it is
        // held, the tones recorded by the end of the click are those of source melody 1 alone.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    Click(window->InputMelodPlay);
    // The callback refers to locals of this test, so it is dropped before they go and before the
    // held play sounds its tones.
    onTone = nullptr;
    EXPECT_TRUE(heldDuringPlay);
    EXPECT_EQ(recorder.requests, TonesOf(state.InputMelod[1]));
    EXPECT_FALSE(ProgramHeld());

    // The held handler is put off, not lost: it runs here, and its tones follow those of the first
    // melody.
    Settle();
    std::vector<ToneRecorder::Request> expected = TonesOf(state.InputMelod[1]);
    const auto second = TonesOf(state.MelodNew);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(recorder.requests, expected);
}

TEST_F(WindowTest, ClosingOnlyHidesTheWindow) {
    // A QPointer turns null when its object is deleted, so it can tell a hidden window from a
    // destroyed one. It has to be checked before the window is used again.
    QPointer<TMuzForm3> window = OpenWindow();
    window->close();
    Settle();
    ASSERT_FALSE(window.isNull());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(window->testAttribute(Qt::WA_DeleteOnClose));
}

} // namespace
