#pragma once
// The small frameless about box, shown beside the main window from the pop-up menu.

#include <QWidget>

namespace widgets {
class TSkinLabel;
}

namespace app {

class TImage;

class TFrmAbout : public QWidget {
    Q_OBJECT
public:
    explicit TFrmAbout(QWidget* parent = nullptr);

    // The version shown in lblVer.
    void SetVersionText(const QString& version);
    // Shows the box touching the right edge of the window, level with its top, and makes
    // it the active window. Reckoned anew each time, so the box follows a moved window; it
    // is not kept on the screen.
    void ShowBeside(const QWidget& window);

protected:
    void changeEvent(QEvent* event) override;

private:
    // Controls, under their form names (each also its objectName).
    TImage* img1 = nullptr;
    widgets::TSkinLabel* lblVer = nullptr;

    void FormCreate();
    void FormDeactivate();
};

} // namespace app
