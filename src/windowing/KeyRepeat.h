#pragma once

#include "core/KeyRepeat.h"

// How a held key repeats on this desktop. On X11 the X server's own figures, which are what
// a held key does there; elsewhere Qt's rate (Qt 6.4 reports no delay) and the delay most
// desktops start with.
KeyRepeat DesktopKeyRepeat();
