#pragma once
// The main window with every text its status line is given kept in order.

#include "TFrmMain.h"

#include <QStringList>

class RecordingFrmMain : public app::TFrmMain {
public:
    using app::TFrmMain::TFrmMain;
    void SetStatusText(const QString& text) override
    {
        Statuses << text;
        app::TFrmMain::SetStatusText(text);
    }
    QStringList Statuses;
};
