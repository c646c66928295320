#pragma once

#include "engine/Counters.h"
#include "engine/FallCycle.h"
#include "engine/Playfield.h"
#include "settings/ModBlock.h"

class RandomSource;
class Surface;

// What the match needs of its window besides the four drawing surfaces, so that the cycle
// runs without any widget.
class DuoGameWindow {
public:
    virtual ~DuoGameWindow() = default;
    // A new match: the window shows both players' captions and counters at nought.
    virtual void GameStarted() = 0;
    // Player p's points and rows.
    virtual void CountersChanged(int player, const Counters& counters) = 0;
    // The match is over: player p lost. The window says so.
    virtual void PlayerLost(int player) = 0;
};

// The surfaces one player's playfield is drawn on.
struct DuoSurfaces {
    Surface& GameArea;
    Surface& NextArea;
};

// The fall timers of the two players.
struct DuoTimers {
    FallTimer& Timer1;
    FallTimer& Timer2;
};

// A match of two players at one keyboard: the start command, both fall ticks with their
// attacks, the game over and both players' keys. Player 1 plays on the left, player 2 on the
// right. It owns no clock: the window hands it the two fall timers, calls Tick(p) when
// player p's timer ticks, and hands on the keys. Whether a player's game runs is whether
// that player's timer runs.
class DuoGame {
public:
    DuoGame(DuoGameWindow& window, DuoSurfaces player1, DuoSurfaces player2, RandomSource& random,
            DuoTimers timers);
    DuoGame(const DuoGame&) = delete;
    DuoGame& operator=(const DuoGame&) = delete;

    // The start command: a fresh match with these settings, both players running. Replaces
    // a match in progress.
    void Start(const ModBlock::Settings& settings);
    // The options dialog stored a setting: the match goes on with the new ones, the attack
    // rule from the next cleared row.
    void SetSettings(const ModBlock::Settings& settings) { m_settings = settings; }
    // The settings the game goes by.
    const ModBlock::Settings& Settings() const { return m_settings; }
    // The pause command, which the other menu commands begin with too: both timers stop,
    // and a player's move or turn key or a start goes on.
    void Pause();
    // One tick of player p's timer: the item falls one row or locks.
    void Tick(int player);
    // A key press or release that the window saw, as a virtual-key code; true when it is
    // one of the eight keys of the two players, which the window then keeps to itself.
    bool KeyDown(int virtualKey);
    bool KeyUp(int virtualKey);

    // The one fall interval of both players; before the first start it is the timers'
    // designed interval, so that releasing a fast-drop key never leaves an interval of 0.
    int BaseInterval() const;

    Playfield& Field(int player) { return player == 1 ? m_field1 : m_field2; }
    const Playfield& Field(int player) const { return player == 1 ? m_field1 : m_field2; }

private:
    FallTimer& Timer(int player) { return player == 1 ? m_timers.Timer1 : m_timers.Timer2; }
    // Shows player p's counters as they stand.
    void ShowHsFs(int player);
    void ClearLine(int player);
    // Pushes one garbage row into the opponent's field for every price the counter holds.
    void Attack(std::int32_t& counter, int price, Playfield& opponent);

    DuoGameWindow& m_window;
    RandomSource& m_random;
    DuoTimers m_timers;
    ModBlock::Settings m_settings;
    Playfield m_field1;
    Playfield m_field2;
};
