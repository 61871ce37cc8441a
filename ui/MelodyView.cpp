// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MelodyView.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <optional>
#include <vector>

#include "texts/Language.h"
#include "ui/Besm4Window.h"
#include "ui/MainWindow.h"
#include "ui/MelodyExport.h"
#include "ui/MelodyViewState.h"
#include "ui/NoteTooltip.h"
#include "ui/RollWidget.h"
#include "ui/SynthesisWindow.h"
#include "ui/WindowText.h"
#include "ui/toolkit/Accessibility.h"
#include "ui/toolkit/BesideWindow.h"
#include "ui/toolkit/DeferredClose.h"
#include "ui/toolkit/DesignedForm.h"
#include "ui/toolkit/FormActivation.h"
#include "ui/toolkit/HandlerGuard.h"
#include "ui/toolkit/OwnedWindow.h"

namespace {

QPointer<MelodyView>& TheView() {
    static QPointer<MelodyView> view;
    return view;
}

// The synthesis window that the view stands beside: the one it is opened
// from, else the one made last while it is shown, else where every
// synthesis window first stands.
QRect SynthesisFrame(QWidget* opener) {
    if (auto* synthesis = dynamic_cast<TMuzForm3*>(opener))
        return synthesis->frameGeometry();
    if (MuzForm3 != nullptr && MuzForm3->isVisible())
        return MuzForm3->frameGeometry();
    return MuzForm3DesignedFrame;
}

} // namespace

std::vector<QRect> ProgramWindowFrames(const QRect& synthesis) {
    std::vector<QRect> frames{synthesis};
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && (dynamic_cast<TMuzForm1*>(window) != nullptr ||
                                    dynamic_cast<TMuzForm2BESM4*>(window) != nullptr ||
                                    dynamic_cast<TMuzForm3*>(window) != nullptr))
            frames.push_back(window->frameGeometry());
    return frames;
}

MelodyView* MelodyView::Current() {
    return TheView();
}

MelodyView* MelodyView::Open(QWidget* opener) {
    QWidget* openerWindow = opener->window();
    MelodyView* view = TheView();
    if (view == nullptr) {
        // The main window owns it, as it owns the window it is opened from.
        QWidget* owner = openerWindow->parentWidget() != nullptr
                             ? openerWindow->parentWidget()->window()
                             : openerWindow;
        view = new MelodyView(owner);
        TheView() = view;
        const QScreen* screen = openerWindow->screen();
        const QRect synthesis = SynthesisFrame(openerWindow);
        PlaceWindowFrame(*view, BesideWindowClearOf(synthesis, ProgramWindowFrames(synthesis),
                                                    PreferredFrame, MinimumFrame, LeastFrame,
                                                    screen->availableGeometry()));
    }
    if (!view->isVisible()) {
        ShowToTheWindowManager(*view, SizeAtMapping::Free);
    }
    view->raise();
    return view;
}

MelodyView::MelodyView(QWidget* owner) : QWidget(owner, Qt::Window) {
    InstallAccessibleRoles();
    setObjectName("MelodyView");
    setWindowTitle(Text(MelodyViewCaption));
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Opened from a window in the middle of its work, it leaves that window
    // active: coming back to it would count as a move between windows.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Where a window manager activates it on showing anyway (fluxbox, on
    // every showing), the activation goes back.
    FormActivation::Instance().NotActivatedByShowing(this);
    // Its notes' tooltips answer while another window of ours is active (the
    // one a melody is played from): Qt looks for this on the window itself,
    // not on the widget under the mouse.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    scroll_ = new QScrollArea(this);
    scroll_->setObjectName("RollScroll");
    // It takes the focus: a reader landing there hears what it shows.
    scroll_->setAccessibleName(Text(MelodyViewCaption));
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setBackgroundRole(QPalette::Base);
    roll_ = new RollWidget;
    scroll_->setWidget(roll_);
    // The title line is wrapped to the width in sight.
    scroll_->viewport()->installEventFilter(this);
    connect(scroll_->horizontalScrollBar(), &QScrollBar::valueChanged, roll_,
            [this](int value) { roll_->SetPinnedLeft(value); });
    // A line of its own under the roll, so that the roll keeps its place
    // when it comes and goes.
    silence_ = new QLabel(Text(PlayingInSilenceLine), this);
    silence_->setObjectName("SilenceLine");
    silence_->setContentsMargins(6, 2, 6, 2);
    // It wraps within the view's width rather than widen the window when it
    // shows.
    silence_->setWordWrap(true);
    silence_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    silence_->setHidden(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scroll_);
    layout->addWidget(silence_);
    // "Экспорт…" in the view's context menu and Ctrl+E: the melody shown,
    // written as varnel writes it.
    auto* exportAction = new QAction(Text("Экспорт…"), this);
    exportAction->setObjectName("ExportCommand");
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    exportAction->setShortcutContext(Qt::WindowShortcut);
    addAction(exportAction);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    OpenContextMenuOnShiftF10(*this);
    connect(exportAction, &QAction::triggered, this,
            [this] { RunHandler([this] { ExportFromDialog(this); }); });
    CloseOnlyWhenProgramFree(*this);
    connect(&MelodyViewState::Instance(), &MelodyViewState::Changed, this, [this] { Follow(); });
    Follow();
}

bool MelodyView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->viewport() && event->type() == QEvent::Resize)
        roll_->SetVisibleWidth(scroll_->viewport()->width());
    return QWidget::eventFilter(watched, event);
}

QString MelodyView::TitleLine() const {
    return QString::fromStdString(roll_->Melody().TitleLine());
}

void MelodyView::Follow() {
    const MelodyViewState& shown = MelodyViewState::Instance();
    if (shown.Generation() != drawnGeneration_) {
        drawnGeneration_ = shown.Generation();
        roll_->SetMelody(shown.Melody(), shown.Report());
        scroll_->horizontalScrollBar()->setValue(0);
        // A screen reader reads the title as the roll's name.
        roll_->setAccessibleName(TitleLine());
    }
    roll_->SetHeardNote(shown.HeardNote());
    // The note heard now, for a reader to ask for when it likes: the
    // description changes quietly, it is not announced.
    const std::optional<std::size_t> heard = roll_->HeardNote();
    const std::vector<TimedNote>& notes = roll_->Melody().notes;
    const QString sounding =
        heard && *heard < notes.size()
            ? QString::fromStdString(TrFormat("Звучит: %1", {NoteTooltip(notes[*heard], nullptr)}))
            : QString();
    if (roll_->accessibleDescription() != sounding)
        roll_->setAccessibleDescription(sounding);
    silence_->setVisible(shown.PlayingInSilence());
    // The heard note stays in sight as the melody runs to the right.
    if (const std::optional<QRect> bar = roll_->HeardBar())
        scroll_->ensureVisible(bar->center().x(), bar->center().y(), scroll_->width() / 4,
                               bar->height());
}

void AddMelodyViewCommand(QWidget& window) {
    auto* action = new QAction(Text("Нотная лента ..."), &window);
    action->setObjectName("MelodyViewCommand");
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    OpenContextMenuOnShiftF10(window);
    QWidget* opener = &window;
    QObject::connect(action, &QAction::triggered, &window,
                     [opener] { RunHandler([opener] { MelodyView::Open(opener); }); });
}
