#pragma once

// From now on a key that was already down when a window other than a game window began to
// receive keys does nothing in that window: neither its automatic repeats nor its release
// reach it, until it is released and pressed again there. A key held through a game over
// (the fast drop, a turn) must not answer the name prompt, press a button of the ranking
// window or close the two-player game-over box. The game windows themselves take every key
// as it comes, held or not. Installing it a second time changes nothing.
void IgnoreKeysHeldFromElsewhere();
