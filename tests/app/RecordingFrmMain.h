#pragma once
// The main window with every text its status line is given kept in order.

#include "TFrmMain.h"

#include <QStringList>

class RecordingFrmMain : public TFrmMain {
public:
    using TFrmMain::TFrmMain;
    void SetStatusText(const QString& text) override
    {
        Statuses << text;
        TFrmMain::SetStatusText(text);
    }
    QStringList Statuses;
};
