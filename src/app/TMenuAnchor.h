#pragma once
// Where a pop-up menu opens from a picture on a frameless window: its top-left corner just
// right of the picture, level with the picture's top edge, reckoned from where the window
// stands at that moment, so the menu follows the window after a move. The window has no
// frame, so its outer corner is its client origin. Keeping the menu on the screen is left
// to the platform's menu handling.

#include <QPoint>

class QWidget;
namespace widgets {
class TSkinMenu;
}

namespace app {

class TMenuAnchor {
public:
    // window: the top-level window; anchor: the picture on it the menu belongs to.
    TMenuAnchor(const QWidget& window, const QWidget& anchor, widgets::TSkinMenu& menu);

    // The screen point the menu's top-left corner goes to now.
    QPoint Point() const;
    void Open() const;

private:
    const QWidget& FWindow;
    const QWidget& FAnchor;
    widgets::TSkinMenu& FMenu;
};

} // namespace app
