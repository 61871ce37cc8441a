// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SynthesisWindow.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "melody_data/IntegerText.h"
#include "melody_data/UserMessages.h"
#include "texts/Language.h"
#include "ui/GalleryWindow.h"
#include "ui/MelodyView.h"
#include "ui/MelodyViewState.h"
#include "ui/WindowText.h"
#include "ui/toolkit/Accessibility.h"
#include "ui/toolkit/DeferredClose.h"
#include "ui/toolkit/DesignedForm.h"
#include "ui/toolkit/DigitsOnly.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/FormActivation.h"
#include "ui/toolkit/HandlerGuard.h"
#include "ui/toolkit/MessageBoxes.h"
#include "ui/toolkit/OwnedWindow.h"
#include "ui/toolkit/Playback.h"
#include "workbench/CompositionReport.h"
#include "workbench/ListMelodySteps.h"
#include "workbench/NewMelodySteps.h"
#include "workbench/SourceMelodySteps.h"

namespace {

// Builds the synthesis window from one table of controls and turns its buttons into steps on the
// shared MelodyState. The constructor makes a named child for each table row, finds the children
// again by name to fill the public pointers, and then connects the handlers. A handler passes the
// state, with box or grid texts where it needs them, to a step function, and some write the number
// the state then holds back into its box. Composing converts the texts first and works on the
// melody afterwards, so a failed conversion composes nothing.
constexpr int GridColCount = 7;
constexpr int GridRowCount = 2;
constexpr int FirstGridStep = 2; // column c stands for step c + 2
constexpr int EditLabelSpacing = 3;

QString FromUtf8(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
// Both handlers that use this call it inside a try that catches EConvertError, so the failure
// becomes a message there.
std::int32_t Convert(const QString& text) {
    return StrToInt(text.toStdString());
}

// Short names for the table's columns of kinds and initial texts.
constexpr ControlKind Label = ControlKind::Label;
constexpr ControlKind Box = ControlKind::NumberBox;
constexpr ControlKind BoxCaption = ControlKind::BoxCaption;
constexpr ControlKind Button = ControlKind::Button;
constexpr ControlKind Grid = ControlKind::StepGrid;
constexpr const char* One = BoxDefaultText;

// clang-format off
constexpr SynthesisControl Controls[] = {
  // name, kind, place, caption, Tahoma (pixels, bold, italic; 19 plain is
  //   the window's font), tab stop, what a screen reader says: name,
  //   description; a box caption's box
  {"Label8", Label, {142, 0, 213, 29}, " Синтез мелодий", 24, true, false, -1, nullptr, nullptr},
  {"Label5", Label, {139, 32, 199, 25}, "Исходные мелодии :", 21, false, true, -1, nullptr,
   nullptr},
  {"NomerMelInputL", Label, {8, 63, 138, 23}, "Номер мелодии", 19, false, false, -1, nullptr,
   nullptr},
  {"NomerMelInputE", Box, {164, 63, 49, 31}, One, 19, false, false, 0,
   "Номер мелодии", "Номер исходной мелодии"},
  {"InputMelodPlay", Button, {232, 63, 90, 31}, "Играть", 19, false, false, 1,
   nullptr, "Играть исходную мелодию"},
  {"Label6", Label, {104, 117, 285, 25}, "Ранее сочинённые мелодии :", 21, false, true, -1,
   nullptr, nullptr},
  {"NomerMelOutputL", Label, {8, 154, 138, 23}, "Номер мелодии", 19, false, false, -1, nullptr,
   nullptr},
  {"NomerMelOutputE", Box, {163, 154, 49, 31}, One, 19, false, false, 2,
   "Номер мелодии", "Номер мелодии в списке сочинённых"},
  {"OutputMelodRead", Button, {232, 153, 97, 32}, "Читать", 19, false, false, 3,
   nullptr, "Читать мелодию из списка сочинённых"},
  {"OutputMelodPlay", Button, {356, 153, 85, 32}, "Играть", 19, false, false, 4,
   nullptr, "Играть мелодию, прочитанную из списка"},
  {"Label1", Label, {156, 216, 166, 25}, "Новые мелодии :", 21, false, true, -1, nullptr,
   nullptr},
  {"NomerPosledE", Box, {232, 252, 33, 31}, One, 19, false, false, 5,
   "№ последовательности ", nullptr},
  {"NomerPosledEEditLabel", BoxCaption, {0, 0, 216, 23}, "№ последовательности ", 19, false,
   false, -1, nullptr, nullptr, "NomerPosledE"},
  {"NomerPosledPrimeni", Button, {295, 252, 178, 33}, "Применить", 19, false, false, 6,
   nullptr, "Применить № последовательности"},
  {"Label10", Label, {172, 289, 77, 23}, "№ шага ", 19, false, false, -1, nullptr, nullptr},
  {"StringGrid1", Grid, {255, 291, 253, 62}, "", 19, false, false, 8,
   "Ранги шагов", "Строка «№ шага»: шаги 2–8; строка «№ max»: их ранги"},
  {"MinStatE", Box, {104, 299, 41, 31}, One, 19, false, false, 7, "MinStat ", nullptr},
  {"MinStatEEditLabel", BoxCaption, {0, 0, 69, 23}, "MinStat ", 19, false, false, -1,
   nullptr, nullptr, "MinStatE"},
  {"Label11", Label, {175, 318, 63, 23}, "№ max", 19, false, false, -1, nullptr, nullptr},
  {"MelodNewForm", Button, {84, 376, 137, 33}, "Формировать", 19, false, false, 9,
   nullptr, "Формировать новую мелодию"},
  {"MelodNewPlay", Button, {332, 376, 81, 33}, "Играть", 19, false, false, 10,
   nullptr, "Играть новую мелодию"},
  {"MelodNewAdd", Button, {56, 423, 441, 35}, "Добавить новую мелодию в список сочинённых", 19,
   false, false, 11, nullptr, nullptr},
};
// clang-format on

QLineEdit* MakeNumberBox(QWidget* client, const char* name, const QRect& geometry,
                         const QFont& font) {
    // The box starts with BoxDefaultText whatever the caption column of its row says, since
    // MakeControl does not pass the caption on.
    auto* box = new QLineEdit(QString(BoxDefaultText), client);
    PlaceControl(*box, name, geometry, font);
    MakeDigitsOnly(box);
    return box;
}

// The caption of a labelled box stands to its left, 3 pixels away, centred on
// the box's height.
QLabel* MakeEditLabel(QWidget* client, QLineEdit* box, const char* name, const QString& caption,
                      QSize size, const QFont& font) {
    QLabel* label = MakeLabel(client, name, caption, QRect(QPoint(0, 0), size), font);
    // The label is made at the origin and moved once its width and height are known. With the
    // table's sizes, the caption of MinStatE lands at x = 104 - 69 - 3 = 32 and y = 299 + (31 -
    // 23) / 2 = 303.
    label->move(box->x() - label->width() - EditLabelSpacing,
                box->y() + (box->height() - label->height()) / 2);
    label->setBuddy(box);
    return label;
}

// A screen reader hears a column as its step, a rank cell as its step and
// rank, the two rows as what they hold.
void NameStepGridCells(TStringGrid& grid) {
    QStringList columns;
    for (int col = 0; col < GridColCount; ++col)
        columns << FromUtf8(TrFormat("шаг %1", {IntToStr(col + FirstGridStep)}));
    grid.SetAccessibleNames(
        columns, {Text("шаг"), Text("ранг")}, [](int col, int row, const QString& text) {
            // Column 3 is step 5, so its rank cell holding "2" is named from step 5 and rank 2. In
            // row 0 the cell's text is not used, as the step already follows from the column.
            const std::string step = IntToStr(col + FirstGridStep);
            return row == 0 ? FromUtf8(TrFormat("шаг %1", {step}))
                            : FromUtf8(TrFormat("шаг %1, ранг %2", {step, text.toStdString()}));
        });
}

QWidget* MakeControl(QWidget* client, const SynthesisControl& row) {
    const QFont font = TahomaPx(row.pixelSize, row.bold, row.italic);
    switch (row.kind) {
    case ControlKind::Label:
        return MakeLabel(client, row.name, Text(row.caption), row.geometry, font);
    case ControlKind::NumberBox:
        return MakeNumberBox(client, row.name, row.geometry, font);
    case ControlKind::BoxCaption:
        // The box is looked up among the children made so far, and MakeEditLabel dereferences it
        // at once. A BoxCaption row therefore has to come after the row of its box in the table.
        return MakeEditLabel(client, client->findChild<QLineEdit*>(row.buddy), row.name,
                             Text(row.caption), row.geometry.size(), font);
    case ControlKind::Button:
        return MakeButton(client, row.name, Text(row.caption), row.geometry, font);
    case ControlKind::StepGrid: {
        auto* grid = new TStringGrid(GridColCount, GridRowCount, client);
        PlaceControl(*grid, row.name, row.geometry, font);
        NameStepGridCells(*grid);
        return grid;
    }
    }
    // Each enumerator returns inside the switch, so only a value outside the enum gets here.
    // Leaving out a default lets the compiler warn when a new kind has no case.
    return nullptr;
}

// Matches both the class and the object name, among the direct children of client only, and gives
// nullptr when there is no such child.
template <class Control> Control* Find(QWidget* client, const char* name) {
    return client->findChild<Control*>(name, Qt::FindDirectChildrenOnly);
}

} // namespace

// The constructor does not assign this pointer itself.
TMuzForm3* MuzForm3 = nullptr;

// The window keeps a reference to state, which therefore has to outlive it. Qt::Window makes it a
// top-level window although it has a parent, and as a QObject child it is deleted together with
// owner.
TMuzForm3::TMuzForm3(MelodyState& state, QWidget* owner)
    : QWidget(owner, Qt::Window), state_(state) {
    InstallAccessibleRoles();
    setObjectName("MuzForm3");
    // Closing only hides the window; the object and its control pointers stay valid afterwards.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(MuzForm3Caption);
    setFont(TahomaPx(19));
    QWidget* client = MakeScrollingClient(*this);
    CreateControls(client);
    FitScrollRangeToVisibleControls(*client);
    // Needs the pointers that CreateControls fills, and comes before the window is shown, so the
    // activation handler is already registered by then.
    ConnectHandlers();

    NomerMelInputE->setFocus();
    PlaceWindowFrame(*this, MuzForm3DesignedFrame);
    ShowToTheWindowManager(*this, SizeAtMapping::Designed);
    activateWindow();
}

// The table has static storage, so the span stays valid for the whole run of the program.
std::span<const SynthesisControl> SynthesisControls() {
    return Controls;
}

void TMuzForm3::CreateControls(QWidget* client) {
    std::vector<std::pair<int, QWidget*>> tabStops;
    for (const SynthesisControl& row : Controls) {
        QWidget* control = MakeControl(client, row);
        // Trimmed only after Text has received the string as the table writes it, so "MinStat " is
        // announced without its trailing space.
        if (row.accessibleName != nullptr)
            control->setAccessibleName(Text(row.accessibleName).trimmed());
        if (row.accessibleDescription != nullptr)
            control->setAccessibleDescription(Text(row.accessibleDescription));
        if (row.tabOrder >= 0)
            tabStops.emplace_back(row.tabOrder, control);
    }
    // The table runs from the top down, which is not quite the tab order: StringGrid1 with stop 8
    // is listed before MinStatE with stop 7, and sorting puts them right. The stops in the table
    // are distinct, so the pointers in the pairs never decide the order.
    std::sort(tabStops.begin(), tabStops.end());
    // setTabOrder places its second widget right after its first, so the chain is built from
    // neighbouring pairs in ascending order. With fewer than two stops the loop does nothing.
    for (std::size_t i = 1; i < tabStops.size(); ++i)
        QWidget::setTabOrder(tabStops[i - 1].second, tabStops[i].second);

    // The names here have to match the name column of the table. A name that differs gives a null
    // pointer, and ConnectHandlers and the handlers use these pointers without testing them.
    Label5 = Find<QLabel>(client, "Label5");
    Label6 = Find<QLabel>(client, "Label6");
    OutputMelodRead = Find<QPushButton>(client, "OutputMelodRead");
    MelodNewPlay = Find<QPushButton>(client, "MelodNewPlay");
    Label8 = Find<QLabel>(client, "Label8");
    NomerMelOutputE = Find<QLineEdit>(client, "NomerMelOutputE");
    NomerMelOutputL = Find<QLabel>(client, "NomerMelOutputL");
    MelodNewForm = Find<QPushButton>(client, "MelodNewForm");
    InputMelodPlay = Find<QPushButton>(client, "InputMelodPlay");
    NomerMelInputE = Find<QLineEdit>(client, "NomerMelInputE");
    NomerMelInputL = Find<QLabel>(client, "NomerMelInputL");
    OutputMelodPlay = Find<QPushButton>(client, "OutputMelodPlay");
    MelodNewAdd = Find<QPushButton>(client, "MelodNewAdd");
    // The grid's class has no meta-object of its own.
    StringGrid1 = static_cast<TStringGrid*>(Find<QTableWidget>(client, "StringGrid1"));
    Label10 = Find<QLabel>(client, "Label10");
    Label11 = Find<QLabel>(client, "Label11");
    NomerPosledE = Find<QLineEdit>(client, "NomerPosledE");
    NomerPosledEEditLabel = Find<QLabel>(client, "NomerPosledEEditLabel");
    NomerPosledPrimeni = Find<QPushButton>(client, "NomerPosledPrimeni");
    MinStatE = Find<QLineEdit>(client, "MinStatE");
    MinStatEEditLabel = Find<QLabel>(client, "MinStatEEditLabel");
    Label1 = Find<QLabel>(client, "Label1");
}

void TMuzForm3::ConnectHandlers() {
    ConnectHandler(OutputMelodRead, this, &TMuzForm3::OutputMelodReadClick);
    ConnectHandler(MelodNewPlay, this, &TMuzForm3::MelodNewPlayClick);
    ConnectHandler(MelodNewForm, this, &TMuzForm3::MelodNewFormClick);
    ConnectHandler(InputMelodPlay, this, &TMuzForm3::InputMelodPlayClick);
    ConnectHandler(OutputMelodPlay, this, &TMuzForm3::OutputMelodPlayClick);
    ConnectHandler(MelodNewAdd, this, &TMuzForm3::MelodNewAddClick);
    ConnectHandler(NomerPosledPrimeni, this, &TMuzForm3::NomerPosledPrimeniClick);
    // This callback does not go through ConnectHandler, so it wraps FormActivate in RunHandler
    // itself to deal with what that throws.
    FormActivation::Instance().Register(this, [this] { RunHandler([this] { FormActivate(); }); });
    CloseOnlyWhenProgramFree(*this);
    AddMelodyViewCommand(*this);
    AddGalleryCommand(*this, state_);
}

// Takes the sequence number from its box into the state and sets the grid back to its starting
// texts, so ranks typed earlier are lost. If ApplyOrderText throws, the grid is left as it was.
void TMuzForm3::FormActivate() {
    ApplyOrderText(state_, NomerPosledE->text().toStdString());
    // An editor left open could commit its old text over the default written below, so it is
    // closed before the cells are filled.
    StringGrid1->EndEdit();
    // Steps 2 to 8 go to columns 0 to 6; step 5, for example, fills column 3.
    for (int step = FirstGridStep; step < FirstGridStep + GridColCount; ++step) {
        StringGrid1->SetCell(step - FirstGridStep, 0, FromUtf8(IntToStr(step)));
        StringGrid1->SetCell(step - FirstGridStep, 1, QString(BoxDefaultText));
    }
}

void TMuzForm3::NomerPosledPrimeniClick() {
    ApplyOrderText(state_, NomerPosledE->text().toStdString());
    // The box shows the number the state holds after the call, which need not be the text that was
    // typed. If ApplyOrderText throws, the typed text stays.
    NomerPosledE->setText(FromUtf8(IntToStr(state_.NomerPosled)));
}

void TMuzForm3::MelodNewFormClick() {
    // An open cell editor is closed only once MinStat has converted: a MinStat
    // that is no number leaves the editor as it was.
    static_assert(GridColCount == RankedStepCount && FirstGridStep == FirstRankedStep);
    // The rank texts are handed over as a function rather than as values, which leaves the moment
    // of reading the grid to ConvertComposeTexts. If the conversion throws, neither the box below
    // is rewritten nor a melody composed.
    const StepRanks ranks = ConvertComposeTexts(
        state_, MinStatE->text().toStdString(),
        [this] {
            // Cell reads the text stored in the item, so a rank still being typed counts only once
            // EndEdit has committed it.
            StringGrid1->EndEdit();
            RankTexts texts;
            // The index of a text is its grid column: texts[0] is the rank of step 2 and texts[6]
            // that of step 8. The static_assert above keeps this in line with the constants for
            // ranked steps.
            for (int col = 0; col < GridColCount; ++col)
                texts[col] = StringGrid1->Cell(col, 1).toStdString();
            return texts;
        },
        ShowMessageFunction(), [this] { MinStatE->setText(QString(BoxDefaultText)); });
    NomerPosledE->setText(FromUtf8(IntToStr(state_.NomerPosled)));
    // The lambda refers to the local ranks, so it has to finish before this method returns.
    HoldProgramWhile([this, &ranks] {
        // The recorder has to exist before composing, which feeds it, and its report is taken only
        // afterwards, together with the new melody from the state.
        CompositionRecorder recorder(state_);
        ComposeWithRanks(state_, ranks, recorder);
        MelodyViewState::Instance().ShowComposed(TimedNewMelody(state_), recorder.Report());
    });
}

void TMuzForm3::InputMelodPlayClick() {
    try {
        // When ChooseSourceMelody returns false the box keeps its text, but playing still follows
        // with the source melody the state holds. Text that does not convert skips both.
        if (ChooseSourceMelody(state_, Convert(NomerMelInputE->text()), ShowMessageFunction()))
            NomerMelInputE->setText(FromUtf8(IntToStr(state_.NomerMelInput)));
        PlayFollowed(state_, MelodyTarget::Source);
    } catch (const EConvertError&) {
        ShowMessage(Text(WrongNumberMessage));
    }
}

void TMuzForm3::OutputMelodReadClick() {
    try {
        ReadListMelody(state_, Convert(NomerMelOutputE->text()), ShowMessageFunction());
        // The view is given the melody from the state, so this has to follow ReadListMelody.
        // front() relies on TimedTarget returning at least one melody for the list target.
        MelodyViewState::Instance().Show(TimedTarget(state_, MelodyTarget::List).front());
        NomerMelOutputE->setText(FromUtf8(IntToStr(state_.NomerMelOutput)));
    } catch (const EConvertError&) {
        ShowMessage(Text(WrongNumberMessage));
    }
}

// Plays from the state without looking at the number box, so a number typed there has no effect
// until OutputMelodReadClick has read that melody.
void TMuzForm3::OutputMelodPlayClick() {
    PlayFollowed(state_, MelodyTarget::List);
}

// Uses the new melody in the state; ranks or numbers changed in the window since it was composed
// play no part.
void TMuzForm3::MelodNewPlayClick() {
    PlayFollowed(state_, MelodyTarget::New);
}

// The boxes are left alone here: the list number in NomerMelOutputE does not move to the melody
// just added.
void TMuzForm3::MelodNewAddClick() {
    AppendNewMelody(state_, ShowMessageFunction());
}
