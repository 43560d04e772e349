#pragma once
// Moving a borderless window by its face, as if its caption were held. Only the left button
// moves it, and only once the pointer moves while that button is still down: a click,
// however short, never starts a move, and no move is ever started that the release of
// another button would not end. Where a window manager offers its move (_NET_WM_MOVERESIZE)
// that is used, from the point where the button went down; on a bare X server, or where the
// manager has no such move, the window follows the pointer itself until the button is
// released.

#include <QObject>
#include <QPoint>

class QWidget;

namespace app {

class TFaceMove : public QObject {
    Q_OBJECT
public:
    // window: the top-level window to move; face: the picture it is moved by, whose mouse
    // events are watched from here on.
    TFaceMove(QWidget* window, QWidget* face);

    // A button went down on the face, at a point in the face's own coordinates.
    void Press(Qt::MouseButton button, QPoint pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Begin(QPoint pointer);

    enum class TState {
        Idle,
        Armed,     // left button down, the pointer has not moved yet
        Following, // the window follows the pointer itself
        Managed,   // the window manager was asked to move it
    };
    QWidget* FWindow;
    QWidget* FFace;
    TState FState = TState::Idle;
    QPoint FPress;  // where the left button went down
    QPoint FOffset; // from the window's corner to that point
};

} // namespace app
