#pragma once

#include "engine/FallCycle.h"
#include "engine/Playfield.h"
#include "platform/GameTimer.h"

#include <QString>

class RandomSource;
class Surface;

// The labels of the two-player window that the game shows and writes, five per player in
// the same order, player 1's first.
enum class DuoLabel {
    LabNext1,
    LabScore1,
    LabShowScore1,
    Labline1,
    LabShowLine1,
    LabNext2,
    LabScore2,
    LabShowScore2,
    LabLine2,
    LabShowLine2,
};

constexpr int DuoLabelsPerPlayer = 5;

// Player p's label of the kind that player 1's label is.
constexpr DuoLabel PlayerLabel(DuoLabel player1Label, int player) {
    return static_cast<DuoLabel>(static_cast<int>(player1Label) +
                                 DuoLabelsPerPlayer * (player - 1));
}

// What the match needs of its window besides the four drawing surfaces, so that the cycle
// runs without any widget.
class DuoGameWindow {
public:
    virtual ~DuoGameWindow() = default;
    virtual void ShowLabel(DuoLabel label) = 0;
    virtual void SetCaption(DuoLabel label, const QString& text) = 0;
    // The modal game-over message with its one OK button.
    virtual void ShowMessage(const QString& text) = 0;
};

// The surfaces one player's playfield is drawn on.
struct DuoSurfaces {
    Surface& GameArea;
    Surface& NextArea;
};

// A match of two players at one keyboard: the start command, both fall ticks with their
// attacks, the game over and both players' keys. Player 1 plays on the left, player 2 on the
// right. Whether a player's game runs is whether that player's timer runs.
class DuoGame {
public:
    DuoGame(DuoGameWindow& window, DuoSurfaces player1, DuoSurfaces player2, RandomSource& random);
    DuoGame(const DuoGame&) = delete;
    DuoGame& operator=(const DuoGame&) = delete;

    // The start command: a fresh match, both players running. Replaces a match in progress.
    void Start();
    // One tick of player p's timer: the item falls one row or locks.
    void Tick(int player);
    // A key press or release that the window saw, as a virtual-key code.
    void KeyDown(int virtualKey);
    void KeyUp(int virtualKey);
    // True for the eight keys of the two players.
    static bool IsGameKey(int virtualKey);

    // The one fall interval of both players; before the first start it is the timers'
    // designed interval, so that releasing a fast-drop key never leaves an interval of 0.
    int BaseInterval() const;
    void ShowHsFs(int player);

    Playfield& Field(int player) { return player == 1 ? m_field1 : m_field2; }
    const Playfield& Field(int player) const { return player == 1 ? m_field1 : m_field2; }
    GameTimer& Timer(int player) { return player == 1 ? Timer1 : Timer2; }

    GameTimer Timer1;
    GameTimer Timer2;

private:
    void ClearLine(int player);
    // Pushes one garbage row into the opponent's field for every price the counter holds.
    void Attack(std::int32_t& counter, int price, Playfield& opponent);

    DuoGameWindow& m_window;
    RandomSource& m_random;
    Playfield m_field1;
    Playfield m_field2;
};

// The game-over message that names player p as the loser.
QString GameOverText(int player);
