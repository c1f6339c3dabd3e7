// The frame that the desktop will put around a top-level window, known
// before the window is first shown.
#pragma once

#include <QMargins>
#include <QWidget>

// On X11, asks the window manager (_NET_REQUEST_FRAME_EXTENTS) and waits
// briefly for its answer; elsewhere the window system's own margins for the
// created, unshown window. Nothing when neither knows.
QMargins frame_extents_before_show(QWidget* window);
