#pragma once

// A logout sends the game SIGTERM or SIGHUP, and a display that is gone ends it too. A result
// being entered then, at the name prompt or while it is saved, is stored first, under the
// name typed so far; at any other moment the game ends at once, as the signal would end it.
// The signal handlers only write the signal's number to a pipe that the event loop reads, so
// that all the work is done on the GUI thread, between events. Call once, after the
// application object is made.
void KeepTheResultWhenTheSessionEnds();
