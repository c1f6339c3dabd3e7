/*
 * Finds the frame widths of a window that is not shown yet. With an X11 connection it checks that
 * the window manager supports the request, sends it by way of the root window and polls the
 * window's property until an answer is there or the wait runs out. Without a connection it takes
 * the margins of the QWindow, if there is one. Failure at any step gives zero margins.
 */
#include "platform/qt/qt_frame_extents.h"

#include <QGuiApplication>
#include <QThread>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// How long a window manager may take to answer.
constexpr int ANSWER_WAIT_MS = 500;
constexpr int ANSWER_POLL_MS = 5;

// XCB replies are allocated with malloc and belong to the caller, so free releases them on every
// return.
template <typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

// The 0 passed to xcb_intern_atom makes the server create a missing name, so XCB_ATOM_NONE means
// that the request failed.
xcb_atom_t atom_named(xcb_connection_t* connection, const char* name)
{
    ReplyPointer<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection,
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

bool supported_by_window_manager(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t wanted)
{
    xcb_atom_t supported = atom_named(connection, "_NET_SUPPORTED");
    ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096),
            nullptr),
        &std::free);
    if (reply == nullptr || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and an atom takes four: 40 bytes hold 10 atoms.
    int count = xcb_get_property_value_length(reply.get()) / 4;
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == wanted)
            return true;
    }
    return false;
}

// The window's _NET_FRAME_EXTENTS (left, right, top, bottom), if set.
bool read_extents(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents,
                  QMargins& margins)
{
    ReplyPointer<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
            nullptr),
        &std::free);
    // A property not set yet has format 0 and fails here, which keeps the caller polling.
    if (reply == nullptr || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return false;
    const auto* value = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // The property's second and third values change places: 1, 2, 30, 4 becomes left 1, top 30,
    // right 2, bottom 4.
    margins = QMargins(static_cast<int>(value[0]), static_cast<int>(value[2]),
                       static_cast<int>(value[1]), static_cast<int>(value[3]));
    return true;
}

QMargins x11_frame_extents(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_atom_t request = atom_named(connection, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_atom_t extents = atom_named(connection, "_NET_FRAME_EXTENTS");
    if (request == XCB_ATOM_NONE || !supported_by_window_manager(connection, root, request))
        return {};

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    QMargins margins;
    // At most 100 tries 5 ms apart, blocking the calling thread; a property already set is
    // returned at once.
    for (int waited = 0; waited < ANSWER_WAIT_MS; waited += ANSWER_POLL_MS) {
        if (read_extents(connection, window, extents, margins))
            return margins;
        QThread::msleep(ANSWER_POLL_MS);
    }
    return {};
}

}  // namespace

QMargins frame_extents_before_show(QWidget* window)
{
    // Qt's offscreen platform answers as X11 too, without a connection.
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    // winId() creates the native window if there is none yet, so the request has a window to name.
    if (x11 != nullptr && x11->connection() != nullptr)
        return x11_frame_extents(x11->connection(), static_cast<xcb_window_t>(window->winId()));
    QWindow* handle = window->windowHandle();
    return handle != nullptr ? handle->frameMargins() : QMargins();
}
