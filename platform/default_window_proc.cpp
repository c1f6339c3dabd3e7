/*
 * A system close command is sent on as WM_CLOSE, which destroys the window if it arrives here;
 * other messages just return 0.
 */
#include "platform/window_services.h"

intptr_t default_window_proc(WindowHandle window, uint32_t message, uintptr_t wparam, intptr_t)
{
    switch (message) {
    case WM_SYSCOMMAND:
        if (wparam == SC_CLOSE)
            send_message(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        destroy_window(window);
        return 0;
    default:
        return 0;
    }
}
