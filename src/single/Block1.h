#pragma once

class QApplication;

// Starts the game: the single-player window and everything it loads, then the event loop.
int RunPelmora(QApplication& app);
