#pragma once

// What a game window shows of one player's game besides the playfield: the points, the rows
// cleared and, in the one-player game, the speed.
struct Counters {
    int Score = 0;
    int LineCount = 0;
    int Speed = 0;
};
