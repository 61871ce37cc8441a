// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SynthesisWindow.h"

#include "melody_data/IntegerText.h"
#include "melody_data/UserMessages.h"
#include "ui/GalleryWindow.h"
#include "ui/MelodyView.h"
#include "ui/MelodyViewState.h"
#include "ui/WindowText.h"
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

constexpr int GridColCount = 7;
constexpr int GridRowCount = 2;
constexpr int FirstGridStep = 2; // column c stands for step c + 2
constexpr int EditLabelSpacing = 3;

QString FromUtf8(const std::string& utf8) {
    return QString::fromStdString(utf8);
}
std::int32_t Convert(const QString& text) {
    return StrToInt(text.toStdString());
}

QLineEdit* MakeNumberBox(QWidget* client, const char* name, const QRect& geometry,
                         const QFont& font) {
    auto* box = new QLineEdit(QString(BoxDefaultText), client);
    PlaceControl(*box, name, geometry, font);
    MakeDigitsOnly(box);
    return box;
}

// The caption of a labelled box stands to its left, 3 pixels away, centred on
// the box's height.
QLabel* MakeEditLabel(QWidget* client, QLineEdit* box, const char* name, const char* caption,
                      QSize size) {
    QLabel* label = MakeLabel(client, name, Text(caption), QRect(QPoint(0, 0), size), box->font());
    label->move(box->x() - label->width() - EditLabelSpacing,
                box->y() + (box->height() - label->height()) / 2);
    label->setBuddy(box);
    return label;
}

} // namespace

TMuzForm3* MuzForm3 = nullptr;

TMuzForm3::TMuzForm3(MelodyState& state, QWidget* owner)
    : QWidget(owner, Qt::Window), state_(state) {
    setObjectName("MuzForm3");
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(MuzForm3Caption);
    setFont(TahomaPx(19));
    QWidget* client = MakeScrollingClient(*this);
    CreateControls(client);
    FitScrollRangeToVisibleControls(*client);
    ConnectHandlers();

    NomerMelInputE->setFocus();
    PlaceWindowFrame(*this, MuzForm3DesignedFrame);
    ShowToTheWindowManager(*this, SizeAtMapping::Designed);
    activateWindow();
}

void TMuzForm3::CreateControls(QWidget* client) {
    const QFont windowFont = font();
    const QFont headingFont = TahomaPx(21, false, true);

    Label8 = MakeLabel(client, "Label8", Text(" Синтез мелодий"), QRect(142, 0, 213, 29),
                       TahomaPx(24, true));
    Label5 = MakeLabel(client, "Label5", Text("Исходные мелодии :"), QRect(139, 32, 199, 25),
                       headingFont);
    NomerMelInputL = MakeLabel(client, "NomerMelInputL", Text("Номер мелодии"),
                               QRect(8, 63, 138, 23), windowFont);
    NomerMelInputE = MakeNumberBox(client, "NomerMelInputE", QRect(164, 63, 49, 31), windowFont);
    InputMelodPlay =
        MakeButton(client, "InputMelodPlay", Text("Играть"), QRect(232, 63, 90, 31), windowFont);

    Label6 = MakeLabel(client, "Label6", Text("Ранее сочинённые мелодии :"),
                       QRect(104, 117, 285, 25), headingFont);
    NomerMelOutputL = MakeLabel(client, "NomerMelOutputL", Text("Номер мелодии"),
                                QRect(8, 154, 138, 23), windowFont);
    NomerMelOutputE = MakeNumberBox(client, "NomerMelOutputE", QRect(163, 154, 49, 31), windowFont);
    OutputMelodRead = MakeButton(client, "OutputMelodRead", Text("Читать"), QRect(232, 153, 97, 32),
                                 TahomaPx(19));
    OutputMelodPlay =
        MakeButton(client, "OutputMelodPlay", Text("Играть"), QRect(356, 153, 85, 32), windowFont);

    Label1 =
        MakeLabel(client, "Label1", Text("Новые мелодии :"), QRect(156, 216, 166, 25), headingFont);
    NomerPosledE = MakeNumberBox(client, "NomerPosledE", QRect(232, 252, 33, 31), windowFont);
    NomerPosledEEditLabel = MakeEditLabel(client, NomerPosledE, "NomerPosledEEditLabel",
                                          "№ последовательности ", QSize(216, 23));
    NomerPosledPrimeni = MakeButton(client, "NomerPosledPrimeni", Text("Применить"),
                                    QRect(295, 252, 178, 33), windowFont);
    Label10 = MakeLabel(client, "Label10", Text("№ шага "), QRect(172, 289, 77, 23), windowFont);
    StringGrid1 = new TStringGrid(GridColCount, GridRowCount, client);
    PlaceControl(*StringGrid1, "StringGrid1", QRect(255, 291, 253, 62), windowFont);
    MinStatE = MakeNumberBox(client, "MinStatE", QRect(104, 299, 41, 31), windowFont);
    MinStatEEditLabel =
        MakeEditLabel(client, MinStatE, "MinStatEEditLabel", "MinStat ", QSize(69, 23));
    Label11 = MakeLabel(client, "Label11", Text("№ max"), QRect(175, 318, 63, 23), windowFont);

    MelodNewForm = MakeButton(client, "MelodNewForm", Text("Формировать"), QRect(84, 376, 137, 33),
                              TahomaPx(19));
    MelodNewPlay =
        MakeButton(client, "MelodNewPlay", Text("Играть"), QRect(332, 376, 81, 33), TahomaPx(19));
    MelodNewAdd =
        MakeButton(client, "MelodNewAdd", Text("Добавить новую мелодию в список сочинённых"),
                   QRect(56, 423, 441, 35), windowFont);

    QWidget* const tabOrder[] = {NomerMelInputE,     InputMelodPlay,  NomerMelOutputE,
                                 OutputMelodRead,    OutputMelodPlay, NomerPosledE,
                                 NomerPosledPrimeni, MinStatE,        StringGrid1,
                                 MelodNewForm,       MelodNewPlay,    MelodNewAdd};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void TMuzForm3::ConnectHandlers() {
    ConnectHandler(OutputMelodRead, this, &TMuzForm3::OutputMelodReadClick);
    ConnectHandler(MelodNewPlay, this, &TMuzForm3::MelodNewPlayClick);
    ConnectHandler(MelodNewForm, this, &TMuzForm3::MelodNewFormClick);
    ConnectHandler(InputMelodPlay, this, &TMuzForm3::InputMelodPlayClick);
    ConnectHandler(OutputMelodPlay, this, &TMuzForm3::OutputMelodPlayClick);
    ConnectHandler(MelodNewAdd, this, &TMuzForm3::MelodNewAddClick);
    ConnectHandler(NomerPosledPrimeni, this, &TMuzForm3::NomerPosledPrimeniClick);
    FormActivation::Instance().Register(this, [this] { RunHandler([this] { FormActivate(); }); });
    CloseOnlyWhenProgramFree(*this);
    AddMelodyViewCommand(*this);
    AddGalleryCommand(*this, state_);
}

void TMuzForm3::FormActivate() {
    ApplyOrderText(state_, NomerPosledE->text().toStdString());
    StringGrid1->EndEdit();
    for (int step = FirstGridStep; step < FirstGridStep + GridColCount; ++step) {
        StringGrid1->SetCell(step - FirstGridStep, 0, FromUtf8(IntToStr(step)));
        StringGrid1->SetCell(step - FirstGridStep, 1, QString(BoxDefaultText));
    }
}

void TMuzForm3::NomerPosledPrimeniClick() {
    ApplyOrderText(state_, NomerPosledE->text().toStdString());
    NomerPosledE->setText(FromUtf8(IntToStr(state_.NomerPosled)));
}

void TMuzForm3::MelodNewFormClick() {
    // An open cell editor is closed only once MinStat has converted: a MinStat
    // that is no number leaves the editor as it was.
    static_assert(GridColCount == RankedStepCount && FirstGridStep == FirstRankedStep);
    const StepRanks ranks = ConvertComposeTexts(
        state_, MinStatE->text().toStdString(),
        [this] {
            StringGrid1->EndEdit();
            RankTexts texts;
            for (int col = 0; col < GridColCount; ++col)
                texts[col] = StringGrid1->Cell(col, 1).toStdString();
            return texts;
        },
        ShowMessageFunction(), [this] { MinStatE->setText(QString(BoxDefaultText)); });
    NomerPosledE->setText(FromUtf8(IntToStr(state_.NomerPosled)));
    HoldProgramWhile([this, &ranks] {
        CompositionRecorder recorder(state_);
        ComposeWithRanks(state_, ranks, recorder);
        MelodyViewState::Instance().ShowComposed(TimedNewMelody(state_), recorder.Report());
    });
}

void TMuzForm3::InputMelodPlayClick() {
    try {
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
        MelodyViewState::Instance().Show(TimedTarget(state_, MelodyTarget::List).front());
        NomerMelOutputE->setText(FromUtf8(IntToStr(state_.NomerMelOutput)));
    } catch (const EConvertError&) {
        ShowMessage(Text(WrongNumberMessage));
    }
}

void TMuzForm3::OutputMelodPlayClick() {
    PlayFollowed(state_, MelodyTarget::List);
}

void TMuzForm3::MelodNewPlayClick() {
    PlayFollowed(state_, MelodyTarget::New);
}

void TMuzForm3::MelodNewAddClick() {
    AppendNewMelody(state_, ShowMessageFunction());
}
