#pragma once
// The small frameless about box, shown beside the main window from the pop-up menu.

#include <QWidget>

class TImage;
class TSkinLabel;

class TFrmAbout : public QWidget {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* parent = nullptr);

    TImage* img1 = nullptr;
    TSkinLabel* lblVer = nullptr;

    void FormCreate();
    void FormDeactivate();

protected:
    void changeEvent(QEvent* event) override;
};
