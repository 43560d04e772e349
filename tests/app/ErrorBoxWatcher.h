#pragma once
// Closes every standard error box as soon as it shows and keeps its text, so a test can
// run code that reports errors modally and then look at what was reported.

#include "widgets/ErrorBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

class ErrorBoxWatcher {
public:
    ErrorBoxWatcher()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(widget);
                if (box && box->isVisible() && box->objectName() == QLatin1String(widgets::ErrorBoxObjectName)) {
                    Texts << box->text();
                    Titles << box->windowTitle();
                    box->button(QMessageBox::Ok)->click();
                }
            }
        });
        FTimer.start();
    }

    QStringList Texts;
    QStringList Titles;

private:
    QTimer FTimer;
};
