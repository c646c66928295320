#pragma once

#include "scores/HighScores.h"

class QWidget;

// How long the game waits quietly for another program's lock, or for the disk, before it
// tells the player.
constexpr int LockWaitQuietMs = 500;

// A save or a clearing of record.sav as the game's windows do it: the transaction runs on a
// worker while the event loop keeps running, so the windows go on drawing and answering the
// window system. For the first half second nothing shows and the player's keys and clicks
// wait; then a modal box over parent says what the game waits for, another program's lock
// (with 取消 to give up what it waits to do) or a slow disk.
LockWait LockWaitBox(QWidget* parent, LockWaitFor what);
