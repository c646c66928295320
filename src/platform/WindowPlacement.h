#pragma once

class QSize;
class QWidget;

// Places a window of the given outer size in the middle of the primary screen.
void CentreOnScreen(QWidget& window, const QSize& outerSize);

// Brings an open window to the front: shown, no longer minimised, raised and active.
void BringToFront(QWidget& window);
