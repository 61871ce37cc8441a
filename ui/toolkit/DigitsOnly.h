// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QLineEdit;

// Makes an edit box refuse every typed character that is not a digit 0..9.
// It is a key filter, not a validator: control keys, emptying the box, more
// digits than a number can take and pasting any text all stay possible.
class DigitsOnlyFilter : public QObject {
  public:
    explicit DigitsOnlyFilter(QObject* parent = nullptr) : QObject(parent) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the filter on box, owned by the box.
void MakeDigitsOnly(QLineEdit* box);
