/*
 * Holds references to a window, a picture on it and a menu, and opens the menu at a screen point
 * that is computed afresh on every Open.
 */
#include "TMenuAnchor.h"

#include "widgets/TSkinMenu.h"

#include <QWidget>

using widgets::TSkinMenu;

namespace app {

TMenuAnchor::TMenuAnchor(const QWidget& window, const QWidget& anchor, TSkinMenu& menu)
    : FWindow(window), FAnchor(anchor), FMenu(menu)
{
}

QPoint TMenuAnchor::Point() const
{
    return FWindow.frameGeometry().topLeft() + FAnchor.mapTo(&FWindow, QPoint(FAnchor.width(), 0));
}

void TMenuAnchor::Open() const { FMenu.PopupAt(Point()); }

} // namespace app
