// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GalleryWindow.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

#include "melody_data/MelodyFiles.h"
#include "texts/Language.h"
#include "ui/EmptyTextListView.h"
#include "ui/GalleryDelegate.h"
#include "ui/GalleryModel.h"
#include "ui/GalleryReader.h"
#include "ui/MelodyView.h"
#include "ui/MelodyViewState.h"
#include "ui/SynthesisWindow.h"
#include "ui/WindowText.h"
#include "ui/toolkit/Accessibility.h"
#include "ui/toolkit/BesideWindow.h"
#include "ui/toolkit/DeferredClose.h"
#include "ui/toolkit/DesignedForm.h"
#include "ui/toolkit/HandlerGuard.h"
#include "ui/toolkit/MessageBoxes.h"
#include "ui/toolkit/OwnedWindow.h"
#include "ui/toolkit/Playback.h"
#include "workbench/ExportFormats.h"
#include "workbench/ListMelodySteps.h"

namespace {

// Runs the one gallery window: a list that follows the file of composed melodies and can show,
// play, explain or export a row. Changes on disk go through Watch and a zero timer to Reread,
// which refills the model and the status line. Selection, double click, Return and the menu lead
// through RunHandler to the row methods, which ignore a row out of range. Open makes the window
// once and afterwards shows the same one; the QPointer here turns null when the window is deleted,
// and the next Open then makes another.
QPointer<GalleryWindow>& TheGallery() {
    static QPointer<GalleryWindow> gallery;
    return gallery;
}

// Empty until a test sets it; ExportRow then asks with the file dialog.
GalleryWindow::ExportPathChooser& PathChooser() {
    static GalleryWindow::ExportPathChooser chooser;
    return chooser;
}

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// The least frame the gallery takes to keep clear of the program's windows:
// a few rows of a melody's figures.
constexpr QSize GalleryLeastFrame{300, 200};

// The synthesis window that the gallery stands beside, as the melody view
// does, below where the view first stands, clear of the program's windows
// and the view where the screen has room. Where it has none, the gallery
// covers the top of the synthesis window, its source melodies, rather than
// the controls that compose.
QRect GalleryFrame(QWidget* openerWindow) {
    QRect synthesis = MuzForm3DesignedFrame;
    if (auto* opener = dynamic_cast<TMuzForm3*>(openerWindow))
        synthesis = opener->frameGeometry();
    else if (MuzForm3 != nullptr && MuzForm3->isVisible())
        synthesis = MuzForm3->frameGeometry();
    std::vector<QRect> windows = ProgramWindowFrames(synthesis);
    if (MelodyView* view = MelodyView::Current(); view != nullptr && view->isVisible())
        windows.push_back(view->frameGeometry());
    const QRect screen = openerWindow->screen()->availableGeometry();
    const QRect frame = BesideWindowClearOf(
        synthesis.translated(0, MelodyView::PreferredFrame.height()), windows,
        GalleryWindow::PreferredFrame, GalleryWindow::MinimumFrame, GalleryLeastFrame, screen);
    if (!frame.intersects(synthesis))
        return frame;
    return QRect(frame.left(), screen.top(), frame.width(),
                 std::min(frame.height(), GalleryWindow::MinimumFrame.height()));
}

// Return and Enter on the rows play the current one.
class PlayOnReturn : public QObject {
  public:
    // The gallery is also the parent, so the filter is deleted with it and the reference stays
    // good for as long as the filter lives.
    PlayOnReturn(GalleryWindow& gallery) : QObject(&gallery), gallery_(gallery) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            const QModelIndex current = gallery_.List()->currentIndex();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && current.isValid()) {
                const int row = current.row();
                RunHandler([this, row] { gallery_.PlayRow(row); });
                // The key stops here, so the list does not act on it as well. Without a current
                // row it goes on to the list.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    GalleryWindow& gallery_;
};

} // namespace

GalleryWindow* GalleryWindow::Current() {
    return TheGallery();
}

void GalleryWindow::SetExportPathChooserForTests(ExportPathChooser chooser) {
    PathChooser() = std::move(chooser);
}

GalleryWindow* GalleryWindow::Open(QWidget* opener, MelodyState& state) {
    QWidget* openerWindow = opener->window();
    GalleryWindow* gallery = TheGallery();
    if (gallery == nullptr) {
        // The main window owns it, as it owns the window it is opened from.
        QWidget* owner = openerWindow->parentWidget() != nullptr
                             ? openerWindow->parentWidget()->window()
                             : openerWindow;
        gallery = new GalleryWindow(owner, state);
        TheGallery() = gallery;
        PlaceWindowFrame(*gallery, GalleryFrame(openerWindow));
    }
    if (!gallery->isVisible()) {
        ShowToTheWindowManager(*gallery, SizeAtMapping::Free);
    }
    gallery->raise();
    gallery->activateWindow();
    gallery->list_->setFocus();
    return gallery;
}

GalleryWindow::GalleryWindow(QWidget* owner, MelodyState& state)
    : QWidget(owner, Qt::Window), state_(state) {
    InstallAccessibleRoles();
    setObjectName("GalleryWindow");
    setWindowTitle(Text(GalleryCaption));
    setAttribute(Qt::WA_DeleteOnClose, false);

    model_ = new GalleryModel(state_, this);
    list_ = new EmptyTextListView(this);
    list_->setObjectName("GalleryList");
    list_->setAccessibleName(Text(GalleryCaption));
    list_->setModel(model_);
    list_->setItemDelegate(new GalleryDelegate(*model_, list_));
    // Every row is as high as every other: the view lays out none it does
    // not show, so a long list scrolls as smoothly as a short one.
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    OpenContextMenuOnShiftF10(*this);
    list_->installEventFilter(new PlayOnReturn(*this));
    status_ = new QLabel(this);
    status_->setObjectName("GalleryStatus");
    status_->setContentsMargins(6, 2, 6, 4);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(list_);
    layout->addWidget(status_);

    // A row chosen by the user, with the mouse or the keys, is selected; the
    // row the view makes current when the rows first get the focus is not,
    // and opening the gallery shows nothing in the melody view.
    connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection& selected) {
                if (!selected.indexes().isEmpty())
                    RunHandler([this, row = selected.indexes().front().row()] { ShowRow(row); });
            });
    connect(list_, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        RunHandler([this, row = index.row()] { PlayRow(row); });
    });
    connect(list_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowContextMenu(at); });

    // A change of the file, or of the folder (the list made again, moved
    // back), reads the list once the burst of changes has been taken in.
    listPath_ = QDir::current().absoluteFilePath(QString::fromLatin1(OutputFileName));
    reread_.setSingleShot(true);
    reread_.setInterval(0);
    connect(&reread_, &QTimer::timeout, this, [this] { Reread(); });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        Watch();
        reread_.start();
    });
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] {
        Watch();
        reread_.start();
    });
    Watch();
    CloseOnlyWhenProgramFree(*this);
    reader_ = std::make_unique<GalleryReader>(
        state_.FileOut.Name(), *this,
        [this](ListFollower::Piece&& piece, int ask) { ShowPiece(std::move(piece), ask); });
    showHeld_.setSingleShot(true);
    connect(&showHeld_, &QTimer::timeout, this, [this] { ShowHeldRows(); });
    Reread();
}

GalleryWindow::~GalleryWindow() = default;

void GalleryWindow::Watch() {
    // A file replaced or removed is no longer watched under its name.
    const QString folder = QFileInfo(listPath_).absolutePath();
    // The folder is watched so that a file not there yet is noticed: its creation comes as
    // directoryChanged, and the Watch called from there adds the file itself.
    if (!watcher_.directories().contains(folder))
        watcher_.addPath(folder);
    // The check for existence is needed because a path that does not exist cannot be added to the
    // watcher.
    if (!watcher_.files().contains(listPath_) && QFileInfo::exists(listPath_))
        watcher_.addPath(listPath_);
}

void GalleryWindow::Reread() {
    asked_ = reader_->Ask();
}

void GalleryWindow::ShowPiece(ListFollower::Piece&& piece, int ask) {
    if (piece.whole && ask == asked_)
        shownWhole_ = ask;
    if (piece.unchanged)
        return;
    const std::string count =
        std::to_string(piece.from + static_cast<std::int64_t>(piece.melodies.Size()));
    const bool failed = piece.error.has_value();
    const std::string error = failed ? piece.error->what() : std::string();
    const qint64 shownAgo = sinceShown_.isValid() ? sinceShown_.elapsed() : ShowRowsMs;
    if (!piece.whole && shownAgo < ShowRowsMs) {
        model_->ShowPiece(std::move(piece), true);
        if (!showHeld_.isActive())
            showHeld_.start(static_cast<int>(ShowRowsMs - shownAgo));
        return;
    }
    showHeld_.stop();
    sinceShown_.start();
    model_->ShowPiece(std::move(piece));
    // An empty list says how melodies get into it; a list that does not
    // read says where it stopped, below.
    list_->SetEmptyText(failed ? QString() : Text(GalleryEmptyText));
    if (failed)
        status_->setText(
            FromUtf8(TrFormat("Прочитано мелодий: %1; дальше: %2",
                              {count, ErrorDialogText(FromUtf8(error)).toStdString()})));
    else
        status_->setText(FromUtf8(TrFormat("Мелодий в списке: %1", {count})));
}

void GalleryWindow::ShowHeldRows() {
    sinceShown_.start();
    model_->ShowHeld();
    status_->setText(
        FromUtf8(TrFormat("Мелодий в списке: %1", {std::to_string(model_->rowCount())})));
}

QString GalleryWindow::StatusText() const {
    return status_->text();
}

int GalleryWindow::CurrentRow() const {
    const QModelIndex current = list_->currentIndex();
    // -1 stands for no current row, which the row methods ignore like any other row out of range.
    return current.isValid() ? current.row() : -1;
}

void GalleryWindow::ShowRow(int row) {
    if (row < 0 || row >= model_->rowCount())
        return;
    // The melody is put into the shared view state before the view is opened, so the view has it
    // from the start.
    MelodyViewState::Instance().Show(model_->Timed(row));
    MelodyView::Open(this);
    // The view leaves the activation where it was; the keys stay here.
    list_->setFocus();
}

void GalleryWindow::PlayRow(int row) {
    if (row < 0 || row >= model_->rowCount())
        return;
    // The melody is the row's as it was asked for, also should the list be
    // read again while it plays.
    const TMelod melody = model_->Melody(row);
    const TimedMelody shown = model_->Timed(row);
    // The two copies are captured by reference, so the lambda must have finished before PlayRow
    // returns.
    HoldProgramWhile([this, &melody, &shown] {
        // Declared before followed, which is built on it: locals are destroyed in reverse order,
        // so the output outlasts its user.
        const std::unique_ptr<ToneOutput> output = OpenToneOutput();
        FollowedPlay followed(*output, {shown});
        PlayListMelody(state_, melody, followed);
    });
}

void GalleryWindow::ExplainRow(int row) {
    if (row < 0 || row >= model_->rowCount())
        return;
    auto* dialog = new QDialog(this);
    dialog->setObjectName("MelodyExplanation");
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(FromUtf8(model_->Timed(row).title));
    auto* text = new QPlainTextEdit(dialog);
    text->setObjectName("ExplanationText");
    text->setAccessibleName(dialog->windowTitle());
    text->setReadOnly(true);
    text->setLineWrapMode(QPlainTextEdit::NoWrap);
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text->setPlainText(
        FromUtf8(FiguresExplanation(model_->Melody(row), model_->Figures(row), state_)));
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(text);
    dialog->resize(720, 420);
    dialog->show();
}

void GalleryWindow::ExportRow(int row, ExportFormat format) {
    if (row < 0 || row >= model_->rowCount())
        return;
    // Row 4 suggests "melody-5" followed by the ending of the format.
    const QString suggested =
        QString("melody-%1%2").arg(GalleryModel::NumberOf(row)).arg(FileEnding(format));
    const QString path =
        PathChooser() ? PathChooser()(format, suggested)
                      : QFileDialog::getSaveFileName(this, Text("Экспорт мелодии"), suggested);
    // The file dialog returns an empty path when the user cancels, and nothing is written.
    if (path.isEmpty())
        return;
    ExportMelodyAs(model_->Timed(row), path, format);
}

void GalleryWindow::ShowContextMenu(const QPoint& at) {
    const QModelIndex index = list_->indexAt(at);
    if (!index.isValid())
        return;
    list_->setCurrentIndex(index);
    const int row = index.row();
    QMenu menu(this);
    menu.setObjectName("GalleryMenu");
    QAction* explain = menu.addAction(Text("Объяснить ..."));
    QMenu* exportMenu = menu.addMenu(Text("Экспорт"));
    for (const ExportFormatRow& entry : ExportFormats()) {
        QAction* action = exportMenu->addAction(QString::fromStdString(MenuCaption(entry)));
        connect(action, &QAction::triggered, this, [this, row, format = entry.format] {
            RunHandler([this, row, format] { ExportRow(row, format); });
        });
    }
    connect(explain, &QAction::triggered, this,
            [this, row] { RunHandler([this, row] { ExplainRow(row); }); });
    menu.exec(list_->viewport()->mapToGlobal(at));
}

// The state is kept by address in the connection and must outlive the window. With the window as
// the connection's context, the command ends when the window is deleted.
void AddGalleryCommand(QWidget& window, MelodyState& state) {
    auto* action = new QAction(Text("Сочинённые мелодии ..."), &window);
    action->setObjectName("GalleryCommand");
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    // The shortcut works only while this window is the active one, so several windows can each
    // have the same keys.
    action->setShortcutContext(Qt::WindowShortcut);
    window.addAction(action);
    // A right click on the window now lists all actions added to it, not just this one.
    window.setContextMenuPolicy(Qt::ActionsContextMenu);
    QWidget* opener = &window;
    MelodyState* shared = &state;
    QObject::connect(action, &QAction::triggered, &window, [opener, shared] {
        RunHandler([opener, shared] { GalleryWindow::Open(opener, *shared); });
    });
}
