#pragma once

#include "scores/HighScores.h"

class QWidget;

// How long the game waits quietly for another program's lock before it tells the player.
constexpr int LockWaitQuietMs = 500;

// The wait for another program's lock on record.sav as the game's windows do it: the event
// loop keeps running, so the windows go on drawing and answering the window system. For the
// first half second nothing shows and the player's keys and clicks wait; then a modal box
// over parent says what the game waits to do, with 取消 to give that up.
LockWait LockWaitBox(QWidget* parent, LockWaitFor what);
