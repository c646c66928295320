#pragma once

#include <QString>

#include <memory>

class Block1;
class Block2;
class QApplication;
class RandomSource;
class SoundPlayer;

// The program's composition: both game windows, made and loaded in the start-up order the
// game has always had, sharing one random source and one window switch.
class GameWindows {
public:
    // Creates Block1, sets the settings to their defaults, centres Block1, takes the shape
    // table's start-up step (the table itself is fixed when the program is built) and loads
    // Block2 hidden. Nothing is shown yet.
    GameWindows(SoundPlayer& sound, RandomSource& random);
    ~GameWindows();
    GameWindows(const GameWindows&) = delete;
    GameWindows& operator=(const GameWindows&) = delete;

    Block1& SinglePlayerWindow() { return *m_block1; }
    Block2& TwoPlayerWindow() { return *m_block2; }

    // Shows the game window of one or two players and hides the other; both keep their games.
    void SwitchWindows(int playerCount);

private:
    std::unique_ptr<Block1> m_block1;
    std::unique_ptr<Block2> m_block2;
};

// The whole program: the random source, the sound player and both windows, then Block1
// shown and the event loop until either game window ends it. A notice for the player (the
// game folder could not be used) is shown in a message box over Block1 as the game opens.
int RunPelmora(QApplication& app, const QString& notice = {});
