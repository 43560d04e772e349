#pragma once
// A top-level window that fills itself with one plain colour, for the widget tests to put
// controls on and to tell the window's face from what a control draws.

#include <QColor>
#include <QPalette>
#include <QSize>
#include <QWidget>

class TPlainWindow : public QWidget {
public:
    TPlainWindow(const QColor& face, QSize size)
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, face);
        setPalette(p);
        resize(size);
    }
};
