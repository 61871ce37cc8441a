#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QWidget>

#include "MuzTypeUnit.h"

// The step grid: cells addressed by column, then row, as the handlers read them.
class TStringGrid : public QTableWidget {
  public:
    TStringGrid(int colCount, int rowCount, QWidget* parent);
    QString Cell(int col, int row) const;
    void SetCell(int col, int row, const QString& text);
    // Takes the text of an open cell editor into its cell and closes it.
    void EndEdit();

  protected:
    // Row 0 is fixed: neither the mouse nor the keys make one of its cells
    // the current one.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// The synthesis window: plays the source melodies, composes a new melody,
// plays and appends it, and reads back and plays composed melodies. It holds
// no melody data; every window works on the one shared state.
class TMuzForm3 : public QWidget {
  public:
    // Shows itself at once, owned by owner, at its place on the screen.
    TMuzForm3(MelodyState& state, QWidget* owner);

    QLabel* Label5;
    QLabel* Label6;
    QPushButton* OutputMelodRead;
    QPushButton* MelodNewPlay;
    QLabel* Label8;
    QLineEdit* NomerMelOutputE;
    QLabel* NomerMelOutputL;
    QPushButton* MelodNewForm;
    QPushButton* InputMelodPlay;
    QLineEdit* NomerMelInputE;
    QLabel* NomerMelInputL;
    QPushButton* OutputMelodPlay;
    QPushButton* MelodNewAdd;
    TStringGrid* StringGrid1;
    QLabel* Label10;
    QLabel* Label11;
    QLineEdit* NomerPosledE;
    QLabel* NomerPosledEEditLabel;
    QPushButton* NomerPosledPrimeni;
    QLineEdit* MinStatE;
    QLabel* MinStatEEditLabel;
    QLabel* Label1;

    // The handlers. Each throws what it does not catch itself; the window
    // runs them inside RunHandler.
    void OutputMelodReadClick();
    void MelodNewPlayClick();
    void MelodNewFormClick();
    void InputMelodPlayClick();
    void OutputMelodPlayClick();
    void MelodNewAddClick();
    void FormActivate();
    void NomerPosledPrimeniClick();

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateControls(QWidget* client);
    void ConnectHandlers();

    MelodyState& state_;
};

// The synthesis window created last.
extern TMuzForm3* MuzForm3;

inline constexpr const char* MuzForm3Caption = "VarnelKompozitor  V. 1.0.1";
