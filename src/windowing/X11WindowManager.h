#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

#include <functional>
#include <optional>

class QObject;
class QWidget;

// The few requests a game window makes of an X11 window manager that Qt has no call for.
// Off X11, or without a window manager that knows the request, they do nothing.

// Sets the window state (_NET_WM_STATE) of a window that is not yet mapped to one atom, such
// as "_NET_WM_STATE_SKIP_TASKBAR"; the window manager reads it when it maps the window.
void SetWindowState(QWidget& window, const char* state);

// The frame (left, top, right, bottom) the running window manager will put around the
// window once it is mapped, asked of it beforehand. Nothing when no window manager answers.
std::optional<QMargins> FrameExtentsBeforeMapping(QWidget& window);

// The frame the window manager says it has put around the window (_NET_FRAME_EXTENTS), in
// the X server's pixels, as it stands now. Nothing off X11 or before it has said so.
std::optional<QMargins> FrameExtents(QWidget& window);

// Calls `told` each time the window manager sets the window's _NET_FRAME_EXTENTS, for as long
// as `owner` lives: the moment a frame drawn after mapping is known. Off X11 it never calls.
void WatchFrameExtents(QWidget& window, QObject& owner, std::function<void()> told);

// Where the pointer is, in the X server's pixels. Nothing off X11.
std::optional<QPoint> PointerPosition();

// Where a shown window's client area is, in the X server's pixels. Nothing off X11.
std::optional<QRect> WindowArea(const QWidget& window);

// Asks the window manager to give a top-level window no taskbar button. Call it before the
// window is first shown; where the platform has no such request it does nothing.
void KeepOffTaskbar(QWidget& window);
