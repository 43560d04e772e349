#pragma once
// Paints a window at most once per screen refresh. Every change to its controls still takes
// effect at once (texts, sizes, pictures); only the painting of what changed is held back
// while the last paint is younger than one refresh, and then done in one go. What the
// screen shows is thus never more than one refresh behind, and a window that changes ten
// thousand times a second paints sixty times, not ten thousand.
//
// Qt asks a window to paint with one pending update request at a time; the pacer holds
// that request back and delivers it when the refresh has passed.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QWidget;

namespace widgets {

class TPaintPacer : public QObject {
    Q_OBJECT
public:
    // Paces the top-level window it is given, for as long as both live.
    explicit TPaintPacer(QWidget* window);

    // One screen refresh, in nanoseconds: from the window's screen, 60 Hz when it tells none.
    qint64 Interval() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Deliver();

    QWidget* FWindow;
    QElapsedTimer FSincePaint; // invalid until the first paint
    QTimer FHeld;              // runs while an update request is held back
    bool FDelivering = false;  // the held request is on its way to the window
};

} // namespace widgets
