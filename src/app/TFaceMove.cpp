#include "TFaceMove.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace app {

namespace {

// ---- The window manager's move on X11 ------------------------------------------------------
// Sent by hand rather than through QWindow::startSystemMove, which starts from the point of
// the last pointer event: started on the first motion, that would lose the way the pointer
// went between the press and that motion.

constexpr std::uint32_t MoveResizeMove = 8;    // _NET_WM_MOVERESIZE_MOVE
constexpr std::uint32_t MoveResizeCancel = 11; // _NET_WM_MOVERESIZE_CANCEL
constexpr std::uint32_t SourceApplication = 1;

struct TFreeReply {
    void operator()(void* reply) const noexcept { std::free(reply); }
};
template <typename T>
using TReply = std::unique_ptr<T, TFreeReply>;

xcb_connection_t* X11Connection()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name)
{
    const TReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr));
    return reply ? reply->atom : xcb_atom_t {XCB_ATOM_NONE};
}

xcb_window_t RootOf(xcb_connection_t* c, xcb_window_t window)
{
    const TReply<xcb_get_geometry_reply_t> reply(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    return reply ? reply->root : xcb_window_t {XCB_WINDOW_NONE};
}

// Whether a window manager runs that says it offers the move.
bool ManagerOffers(xcb_connection_t* c, xcb_window_t root, xcb_atom_t moveResize)
{
    const TReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, Atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, moveResize) != atoms + count;
}

void SendMoveResize(xcb_connection_t* c, xcb_window_t window, std::uint32_t x, std::uint32_t y, std::uint32_t action,
                    std::uint32_t button)
{
    const xcb_window_t root = RootOf(c, window);
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = Atom(c, "_NET_WM_MOVERESIZE");
    message.data.data32[0] = x;
    message.data.data32[1] = y;
    message.data.data32[2] = action;
    message.data.data32[3] = button;
    message.data.data32[4] = SourceApplication;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(c);
}

// Asks the window manager to move the window with the left button, as from press (global);
// false when there is no manager that offers it (a bare X server, tests on the offscreen
// platform).
bool StartManagedMove(QWidget* window, QPoint press)
{
    xcb_connection_t* c = X11Connection();
    if (c == nullptr) {
        // Not on X11 (Wayland): the platform's own move, which starts from the last pointer
        // event, is all there is.
        QWindow* handle = window->windowHandle();
        return handle != nullptr && handle->startSystemMove();
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    if (!ManagerOffers(c, RootOf(c, id), Atom(c, "_NET_WM_MOVERESIZE")))
        return false;
    // The manager grabs the pointer for the move; our hold on it must go first.
    xcb_ungrab_pointer(c, XCB_CURRENT_TIME);
    const qreal ratio = window->devicePixelRatioF();
    SendMoveResize(c, id, static_cast<std::uint32_t>(press.x() * ratio), static_cast<std::uint32_t>(press.y() * ratio),
                   MoveResizeMove, XCB_BUTTON_INDEX_1);
    return true;
}

// The button came up before the manager took the pointer, so it will never see the release
// that ends the move: end it here, or it would hang on the pointer until the next click.
void CancelManagedMove(QWidget* window)
{
    if (xcb_connection_t* c = X11Connection())
        SendMoveResize(c, static_cast<xcb_window_t>(window->winId()), 0, 0, MoveResizeCancel, 0);
}

} // namespace

TFaceMove::TFaceMove(QWidget* window, QWidget* face) : QObject(window), FWindow(window), FFace(face)
{
    face->installEventFilter(this);
}

void TFaceMove::Press(Qt::MouseButton button, QPoint pos)
{
    // A move the manager was asked for has ended by now: it would have had the pointer.
    if (button != Qt::LeftButton) {
        if (FState != TState::Following)
            FState = TState::Idle;
        return;
    }
    FState = TState::Armed;
    FPress = FFace->mapToGlobal(pos);
    FOffset = FPress - FWindow->frameGeometry().topLeft();
}

void TFaceMove::Begin(QPoint pointer)
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    if (StartManagedMove(FWindow, FPress)) {
        FState = TState::Managed;
        return;
    }
    // With no window manager, nobody else gives the window the focus a press asks for.
    FWindow->activateWindow();
    FState = TState::Following;
    FWindow->move(pointer - FOffset);
}

bool TFaceMove::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != FFace)
        return false;
    if (event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pointer = mouse->globalPosition().toPoint();
        if (FState == TState::Armed && (mouse->buttons() & Qt::LeftButton) && pointer != FPress) {
            Begin(pointer);
            return true;
        }
        if (FState == TState::Following) {
            FWindow->move(pointer - FOffset);
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
            return false;
        if (FState == TState::Managed)
            CancelManagedMove(FWindow);
        FState = TState::Idle;
    }
    return false;
}

} // namespace app
