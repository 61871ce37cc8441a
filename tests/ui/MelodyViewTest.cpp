// SPDX-License-Identifier: GPL-3.0-or-later
#include <QHelpEvent>
#include <QLabel>
#include <QScrollArea>
#include <QToolTip>

#include "tests/support/ContextMenus.h"
#include "tests/ui/LaggingOutput.h"
#include "tests/ui/OpenCases.h"
#include "tests/ui/WindowFixture.h"
#include "ui/Besm4Window.h"
#include "ui/MelodyView.h"
#include "ui/MelodyViewState.h"
#include "ui/RollWidget.h"
#include "workbench/CompositionReport.h"
#include "workbench/NewMelodySteps.h"

// Drives the synthesis and BESM-4 windows by clicks and keys, as a person would, and checks what
// the one melody view then shows: its title, its notes, the lit note and the tooltips. Ctrl+L or a
// context menu opens the view, and MelodyView::Current() gives it to the checks, so a test opens
// it before it reads the roll. What was shown last is held outside the view, in the
// MelodyViewState singleton, which every test resets first. Where the lit note matters, playing
// goes through a LaggingOutput set by SetToneOutputFactory, and its callback samples the view at
// each tone request.
QT_BEGIN_NAMESPACE
// Failures show the texts as they read.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
// gtest looks for PrintTo in the namespace of the argument's type, so it has to stand where
// QString does, which is not the global namespace in a Qt built with its own.
QT_END_NAMESPACE

namespace {

class MelodyViewTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The singleton outlives a test, so a melody left by the one before would otherwise be in
        // the view when this one opens it.
        MelodyViewState::Instance().Reset();
    }

    // Waits until the window is active, because a shortcut such as Ctrl+L works only in an active
    // window. The owner is handed over at construction, and the tests don't delete the window
    // themselves.
    TMuzForm2BESM4* OpenBesm4Window() {
        auto* window = new TMuzForm2BESM4(state, owner.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        Settle();
        return window;
    }

    // Records a failure when no view exists but still returns null: ASSERT_NE can't be used in a
    // function that returns a value. A test that must stop there asserts on the result again.
    static MelodyView* View() {
        MelodyView* view = MelodyView::Current();
        EXPECT_NE(view, nullptr);
        return view;
    }

    // Plays through LaggingOutput; what the view lit at every request, in
    // the melody shown at that moment.
    struct Lit {
        std::string title;
        // Index of the lit note from 0; empty while nothing is heard, as in a pause or before a
        // lagging output has caught up.
        std::optional<std::size_t> note;
        // Lets whole vectors of Lit be compared in one EXPECT_EQ.
        bool operator==(const Lit&) const = default;
    };
    // Gives one entry for each tone request, pauses included, with the output running `lag`
    // requests behind. The view has to be open already, since the callback reads its roll.
    std::vector<Lit> PlayLagging(std::size_t lag, const std::function<void()>& play) {
        std::vector<Lit> lit;
        SetToneOutputFactory([&lit, lag]() -> std::unique_ptr<ToneOutput> {
            // The note the output reports is ignored on purpose: the roll itself is read, so the
            // tests compare what the view lit with what they work out on their own.
            return std::make_unique<LaggingOutput>(lag, [&lit](std::optional<std::size_t>) {
                RollWidget* roll = MelodyView::Current()->Roll();
                lit.push_back({roll->Melody().title, roll->HeardNote()});
            });
        });
        // The factory must be in place before this, or the melody would play through another
        // output and nothing would be recorded.
        play();
        Settle();
        return lit;
    }
};

// Adds the parameter to the fixture in a class of its own, so the plain TEST_F tests run once and
// not once for each case.
class MelodyViewOpenTest : public MelodyViewTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(MelodyViewOpenTest, OpensOneOwnedViewAndRaisesItAgain) {
    const OpenCase& c = GetParam();
    QWidget* window = nullptr;
    QWidget* face = nullptr;
    if (c.from == From::Synthesis) {
        TMuzForm3* synthesis = OpenWindow();
        window = synthesis;
        face = synthesis->Label5;
    } else {
        TMuzForm2BESM4* besm4 = OpenBesm4Window();
        window = besm4;
        face = besm4->Label1;
    }
    ASSERT_EQ(MelodyView::Current(), nullptr);
    const auto open = [&] {
        Activate(window);
        if (c.way == Way::Shortcut) {
            QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
        } else {
            // The melody view's entry first, the gallery's after it.
            EXPECT_EQ(PickFromContextMenu(face, 0),
                      (QStringList{Q("Нотная лента ..."), Q("Сочинённые мелодии ...")}));
        }
        Settle();
    };
    open();
    MelodyView* view = View();
    ASSERT_NE(view, nullptr);
    ExpectTheOneOwnedWindow(view, owner.get(), Q("Нотная лента"));

    view->close();
    Settle();
    EXPECT_FALSE(view->isVisible());
    open();
    EXPECT_EQ(MelodyView::Current(), view) << "one view for the program";
    ExpectTheOneOwnedWindow(view, owner.get(), Q("Нотная лента"));
}

INSTANTIATE_TEST_SUITE_P(Ways, MelodyViewOpenTest, testing::ValuesIn(OpenCases("CtrlL")),
                         OpenCaseName);

TEST_F(MelodyViewTest, ShowsWhatTheWindowsDidLast) {
    TMuzForm3* window = OpenWindow();
    // Opened before anything was played, it says that nothing has been
    // composed yet.
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    Settle();
    MelodyView* view = View();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->TitleLine(), Q("Новая мелодия ещё не сочинена"));
    EXPECT_TRUE(view->Roll()->Melody().notes.empty());

    struct Step {
        const char* what;
        std::function<void()> act;
        const char* title;
        std::size_t notes;
    };
    // The steps share one window and one view, so their order counts: the first click on
    // MelodNewPlay must find no composed melody, while the same click after "compose" shows it.
    // The list melody played in the fifth step is the one read in the third.
    const Step steps[] = {
        {"play the new melody before any was composed", [&] { Click(window->MelodNewPlay); },
         "Новая мелодия ещё не сочинена", 0},
        {"source 3",
         [&] {
             Type(window->NomerMelInputE, "3");
             Click(window->InputMelodPlay);
         },
         "Исходная мелодия 3", 64},
        {"read 2",
         [&] {
             Type(window->NomerMelOutputE, "2");
             Click(window->OutputMelodRead);
         },
         "Мелодия 2 из списка", 64},
        {"compose", [&] { Click(window->MelodNewForm); },
         "Новая мелодия: последовательность 1, MinStat 1, № max 1 1 1 1 1 1 1", 64},
        {"play the list melody", [&] { Click(window->OutputMelodPlay); }, "Мелодия 2 из списка",
         64},
        {"source 11 after 12",
         [&] {
             // The title expected here is that of melody 11, not of the number typed.
             Type(window->NomerMelInputE, "12");
             Click(window->InputMelodPlay);
         },
         "Исходная мелодия 11", 64},
        {"play the new melody", [&] { Click(window->MelodNewPlay); },
         "Новая мелодия: последовательность 1, MinStat 1, № max 1 1 1 1 1 1 1", 64},
        {"read 1 (five times note 5)",
         [&] {
             Type(window->NomerMelOutputE, "1");
             Click(window->OutputMelodRead);
         },
         "Мелодия 1 из списка", 64},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        // Playing must be over before the checks, or a note could still be lit.
        Settle();
        EXPECT_EQ(view->TitleLine(), Q(step.title));
        EXPECT_EQ(view->Roll()->Melody().notes.size(), step.notes);
        EXPECT_FALSE(view->Roll()->HeardNote()) << "nothing plays now";
    }
    // The melody of the list read last: note 5 at every position.
    for (const TimedNote& note : view->Roll()->Melody().notes)
        EXPECT_EQ(note.note, 5);

    // The BESM-4 sequence leaves its last melody in view.
    TMuzForm2BESM4* besm4 = OpenBesm4Window();
    Click(besm4->MelodiiBESM4Play);
    Settle();
    EXPECT_EQ(view->TitleLine(), Q("БЭСМ-4, мелодия 4"));
    EXPECT_EQ(view->Roll()->Melody().notes.size(), 45u);
}

// The reverse of the test above: the melody has come and gone before there is a view, so a new
// view must take it from what was kept and not wait for the next one.
TEST_F(MelodyViewTest, AViewOpenedLaterShowsWhatCameLast) {
    TMuzForm3* window = OpenWindow();
    Type(window->NomerMelInputE, "7");
    Click(window->InputMelodPlay);
    Settle();
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    Settle();
    ASSERT_NE(View(), nullptr);
    EXPECT_EQ(View()->TitleLine(), Q("Исходная мелодия 7"));
}

// A point inside the bar of a note in the roll widget's coordinates: halfway along the bar but 4
// below its top edge. A bar at x 100, y 60 and 20 wide, with a title drop of 18, gives (110, 82).
// Without such a bar it records a failure and returns (0, 0).
QPoint CentreOfNote(const RollWidget* roll, std::size_t index) {
    const RollRect* bar = BarOfNote(roll->Picture(), 0, index);
    EXPECT_NE(bar, nullptr);
    if (bar == nullptr)
        return {};
    // The roll stands lower by the lines the title was wrapped onto.
    return QPoint(static_cast<int>(bar->x + bar->width / 2),
                  static_cast<int>(bar->y + 4) + roll->TitleDrop());
}

// The composed melody's title line is long in Russian: at any width of the
// view it is read whole, wrapped to the part in sight, above the roll; one
// that fits keeps the roll at the layout's own coordinates.
TEST_F(MelodyViewTest, TheTitleLineIsReadWholeAtAnyWidth) {
    TMuzForm3* window = OpenWindow();
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    Settle();
    MelodyView* view = View();
    ASSERT_NE(view, nullptr);
    RollWidget* roll = view->Roll();
    // The viewport, not the roll, sets the limit for a line: the roll may be wider than the part
    // that can be seen without scrolling.
    const QWidget* sight = view->findChild<QScrollArea*>("RollScroll")->viewport();
    const QFontMetrics metrics(roll->TitleFont());
    // Taken before the first resize, because a case with width 0 has to return to it.
    const int placedWidth = view->width();

    // One width of the view with one melody, and whether its title must take more than one line
    // there.
    struct Case {
        const char* what;
        std::function<void()> act;
        int width; // 0: as the view was placed
        bool wraps;
    };
    const auto compose = [&] { Click(window->MelodNewForm); };
    const auto source = [&] {
        Type(window->NomerMelInputE, "3");
        Click(window->InputMelodPlay);
    };
    const Case cases[] = {
        {"composed, as placed", compose, 0, true},
        {"composed, as wide as beside the synthesis window on 1024x768", compose, 398, true},
        {"composed, wide", compose, 1400, false},
        {"a source melody, at the preferred width", source, MelodyView::PreferredFrame.width(),
         false},
        {"a source melody, wide", source, 1400, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case sets its width and then brings up its melody again, so none depends on the
        // size or title left by the one before.
        view->resize(c.width != 0 ? c.width : placedWidth, view->height());
        c.act();
        Settle();
        const QStringList lines = roll->TitleLines();
        // Every letter, in order; a word broken at the edge goes on the next
        // line without a space.
        EXPECT_EQ(lines.join(QString()).remove(u' '), view->TitleLine().remove(u' '));
        EXPECT_EQ(lines.size() > 1, c.wraps) << lines.join(u'|').toStdString();
        // Each line starts at the left margin, so margin and text together must fit the viewport.
        for (const QString& line : lines)
            EXPECT_LE(static_cast<int>(RollMetrics::Margin) + metrics.horizontalAdvance(line),
                      sight->width())
                << line.toStdString();
        // Only lines after the first push the roll down: three lines at a spacing of 17 give 34, a
        // single line gives 0.
        EXPECT_EQ(roll->TitleDrop(), static_cast<int>(lines.size() - 1) * metrics.lineSpacing());
        // The roll begins below the last line of the title.
        const RollRect* bar = BarOfNote(roll->Picture(), 0, 0);
        ASSERT_NE(bar, nullptr);
        // The first baseline lies one title size below the margin, and each further line adds one
        // line spacing.
        const double lastBaseline = RollMetrics::Margin + RollMetrics::TitleSize +
                                    static_cast<double>((lines.size() - 1) * metrics.lineSpacing());
        // The drop is contained in both sides, so what is tested is that the descent fits between
        // the title's baseline and the end of its band, however many lines there are.
        EXPECT_LT(lastBaseline + metrics.descent(),
                  RollMetrics::Margin + RollMetrics::TitleBand + roll->TitleDrop());
        // The drop has to be part of the height as well, or the scroll area would cut off the
        // bottom of a roll that was pushed down. A picture 300.2 high with a drop of 34 asks for
        // 335.
        EXPECT_EQ(roll->sizeHint().height(),
                  static_cast<int>(std::ceil(roll->Picture().height)) + roll->TitleDrop());
        if (!c.wraps) {
            EXPECT_EQ(roll->TitleDrop(), 0) << "a title that fits leaves the roll in place";
        }
        // The notes answer where they are painted.
        EXPECT_FALSE(roll->TooltipAt(CentreOfNote(roll, 0)).isEmpty());
        EXPECT_EQ(roll->HeardBar(), std::nullopt);
    }
}

TEST_F(MelodyViewTest, ANoteTellsItsPlaceNameFrequencyAndDuration) {
    TMuzForm3* window = OpenWindow();
    Click(window->InputMelodPlay); // source melody 1
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    Settle();
    RollWidget* roll = View()->Roll();
    // Source melody 1 starts with notes 14, 22, 2 (SourceNote). The table
    // takes two thirds of 349 Hz for note 2, remainder dropped, and doubles
    // it for note 14; note 22 is twice note 10's 554 * 2 / 3 = 369 Hz.
    struct TipCase {
        std::size_t index;
        const char* text;
    };
    // Positions count from 1 and indexes from 0. The names and frequencies agree: note 14 lies
    // twelve notes above note 2, so it is A# one octave higher at 2 * 232 = 464 Hz.
    const TipCase cases[] = {
        {0, "Позиция 1: нота 14, A#4, 464 Гц, 400 мс"},
        {1, "Позиция 2: нота 22, F#5, 738 Гц, 400 мс"},
        {2, "Позиция 3: нота 2, A#3, 232 Гц, 400 мс"},
    };
    for (const TipCase& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(roll->TooltipAt(CentreOfNote(roll, c.index)), Q(c.text));
    }
    // This point lies in the margin, where there is no bar.
    EXPECT_EQ(roll->TooltipAt(QPoint(1, 1)), QString()) << "off the notes";

    // The hover itself: Qt asks the roll for its tooltip.
    const QPoint at = CentreOfNote(roll, 0);
    QHelpEvent help(QEvent::ToolTip, at, roll->mapToGlobal(at));
    // sendEvent returns once the event is handled, so the tooltip's text can be read straight
    // away.
    QApplication::sendEvent(roll, &help);
    EXPECT_EQ(QToolTip::text(), Q(cases[0].text));
    // The tooltip belongs to the whole application and would otherwise still be up in the next
    // test.
    QToolTip::hideText();
}

TEST_F(MelodyViewTest, AComposedNoteAlsoTellsWhyItWasChosen) {
    TMuzForm3* window = OpenWindow();
    // A value other than the 1 that the window starts with, so the explanations must come from the
    // composition made with this input.
    Type(window->MinStatE, "3");
    Click(window->MelodNewForm);
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    Settle();
    RollWidget* roll = View()->Roll();
    ASSERT_EQ(roll->Melody().notes.size(), 64u);

    // The same composition once more, recorded here.
    MelodyState again;
    StartUp(again);
    again.Posled = Order(1);
    again.NomerPosled = 1;
    again.MinStat = 3;
    CompositionRecorder recorder(again);
    ComposeWithRanks(again, StepRanks{1, 1, 1, 1, 1, 1, 1}, recorder);
    const CompositionReport report = recorder.Report();
    // The reasons can be compared only if both compositions chose the same notes, so the test
    // stops here if they differ.
    ASSERT_EQ(again.MelodNew, state.MelodNew);

    // The first note, which has no step behind it, the one after it, one from the middle and the
    // last.
    for (std::size_t index : {std::size_t{0}, std::size_t{1}, std::size_t{20}, std::size_t{63}}) {
        SCOPED_TRACE(index);
        const TimedNote& note = roll->Melody().notes[index];
        const QStringList lines = roll->TooltipAt(CentreOfNote(roll, index)).split('\n');
        // The first line is the place line that every note has, the second is the reason. The
        // lines are indexed below, so a wrong count must stop the test.
        ASSERT_EQ(lines.size(), 2);
        EXPECT_TRUE(lines[0].startsWith(Q("Позиция ") + QString::number(note.position) + ":"));
        EXPECT_EQ(lines[1], QString::fromStdString(WhyText(report, note.position)));
    }
    // Order 1 decides position p at step p; position 1 keeps the seed.
    EXPECT_EQ(roll->TooltipAt(CentreOfNote(roll, 0)).split('\n')[1],
              Q("Начальная нота: 50 до сдвига"));
    // Index 20 is position 21, and in this order that is also step 21.
    EXPECT_TRUE(roll->TooltipAt(CentreOfNote(roll, 20)).split('\n')[1].startsWith(Q("Шаг 21: ")));
    EXPECT_TRUE(roll->TooltipAt(CentreOfNote(roll, 20)).contains(Q("из 11")));
}

// Without a sound device a melody plays in silence: a line of its own under
// the roll says so while it lasts, and the roll stays where it stands. With
// sound, or once the melody has ended, there is no such line.
TEST_F(MelodyViewTest, ALineSaysSoWhileAMelodyPlaysInSilence) {
    TMuzForm3* window = OpenWindow();
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    Settle();
    MelodyView* view = View();
    QLabel* line = view->SilenceLine();
    ASSERT_NE(line, nullptr);
    auto* scroll = view->findChild<QScrollArea*>("RollScroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_FALSE(line->isVisible());
    // Noted while the line is hidden, to show later that its coming doesn't move the roll.
    const QPoint rollTopLeft = scroll->geometry().topLeft();
    // Silence comes first, so the second round also shows that the line doesn't carry over into a
    // melody with sound.
    for (const bool silent : {true, false}) {
        SCOPED_TRACE(silent ? "in silence" : "aloud");
        std::vector<bool> shown;
        bool belowTheRoll = true;
        SetToneOutputFactory([&, silent]() -> std::unique_ptr<ToneOutput> {
            return std::make_unique<LaggingOutput>(
                0,
                [&](std::optional<std::size_t>) {
                    // Playing has not returned to the main loop at this point, so pending show and
                    // layout events are handled here before the line and the geometry are read.
                    QCoreApplication::processEvents();
                    shown.push_back(line->isVisible());
                    // Once false it stays false, so a single bad moment among the 64 is enough to
                    // fail. While the line is hidden only the roll's place is checked.
                    belowTheRoll = belowTheRoll && scroll->geometry().topLeft() == rollTopLeft &&
                                   (!line->isVisible() ||
                                    line->geometry().top() > scroll->geometry().bottom());
                },
                silent);
        });
        Click(window->InputMelodPlay);
        Settle();
        ASSERT_EQ(shown.size(), 64u);
        // The line must be there from the first request to the last in silence, and at no request
        // with sound.
        EXPECT_EQ(shown, std::vector<bool>(64, silent));
        EXPECT_TRUE(belowTheRoll);
        EXPECT_FALSE(line->isVisible()) << "the line stays after the melody";
    }
    EXPECT_EQ(line->text(),
              Q("Без звука: звуковое устройство не открылось, мелодия идёт в тишине"));
}

TEST_F(MelodyViewTest, TheLitNoteIsTheOneHeardBehindTheOutputsLatency) {
    TMuzForm3* window = OpenWindow();
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    Settle();
    // The output runs none, one and five requests behind. With a lag of 5, requests 0 to 4 light
    // nothing, request 5 lights note 0 and the last one, 63, lights note 58.
    for (std::size_t lag : {0u, 1u, 5u}) {
        SCOPED_TRACE(lag);
        const std::vector<Lit> lit = PlayLagging(lag, [&] { Click(window->InputMelodPlay); });
        ASSERT_EQ(lit.size(), 64u);
        for (std::size_t request = 0; request < lit.size(); ++request) {
            SCOPED_TRACE(request);
            // The title is already that of the melody while the lag still keeps every note dark.
            EXPECT_EQ(lit[request].title, "Исходная мелодия 1");
            // All 64 notes of a source melody sound: request k is note k.
            const std::optional<std::size_t> heard =
                request >= lag ? std::optional<std::size_t>(request - lag) : std::nullopt;
            EXPECT_EQ(lit[request].note, heard);
        }
        EXPECT_FALSE(View()->Roll()->HeardNote()) << "nothing is lit once the melody has ended";
    }
}

TEST_F(MelodyViewTest, TheBesm4SequenceShowsEachMelodyAsItIsHeard) {
    TMuzForm2BESM4* window = OpenBesm4Window();
    QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
    Settle();
    // With no lag, request and heard note coincide, so the entries follow the sequence exactly:
    // 151 notes and 4 pauses, 155 in all.
    const std::vector<Lit> lit = PlayLagging(0, [&] { Click(window->MelodiiBESM4Play); });
    // 27, 34, 45 and 45 notes, each melody followed by its pause.
    const std::size_t counts[] = {27, 34, 45, 45};
    std::vector<Lit> expected;
    for (int m = 0; m < 4; ++m) {
        const std::string title = "БЭСМ-4, мелодия " + std::to_string(m + 1);
        for (std::size_t n = 0; n < counts[m]; ++n)
            expected.push_back({title, n});
        // During the pause nothing is lit, but the title is still that of the melody just heard;
        // the view must not turn to the next one early. Melody 2 therefore begins at entry 28,
        // after 27 notes and one pause.
        expected.push_back({title, std::nullopt});
    }
    EXPECT_EQ(lit, expected);
}

// Keys that reach the view before the user has clicked into it (a window
// manager gave it the focus as it showed) go on to the window it was opened
// from, where they were typed; after a click into the view they are its own.
TEST_F(MelodyViewTest, KeysReachTheWindowBeforeUntilAClickIntoTheView) {
    TMuzForm3* window = OpenWindow();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    window->MinStatE->setFocus();
    window->MinStatE->clear();
    MelodyView* view = MelodyView::Open(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QTest::keyClicks(view, "3");
    EXPECT_EQ(window->MinStatE->text(), "3");
    QTest::mouseClick(view, Qt::LeftButton);
    QTest::keyClicks(view, "4");
    EXPECT_EQ(window->MinStatE->text(), "3");
    view->close();
}

} // namespace
