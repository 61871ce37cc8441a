#pragma once

class QWidget;

// While a melody plays the program answers nothing, so a close asked for
// meanwhile (the title bar's button, Alt+F4) takes effect when the melody
// has ended. Installed once on each window of ours.
void CloseOnlyWhenProgramFree(QWidget& window);
