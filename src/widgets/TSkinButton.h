#pragma once
// A push button in the skin's colours. click() clicks it from code, visible or not, and
// runs its clicked() handlers exactly as a press would.

#include <QPushButton>

namespace widgets {

class TSkinButton : public QPushButton {
    Q_OBJECT
public:
    explicit TSkinButton(QWidget* parent = nullptr);
    TSkinButton(const QString& caption, QWidget* parent = nullptr);
};

} // namespace widgets
