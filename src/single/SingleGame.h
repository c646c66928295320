#pragma once

#include "core/SoundPlayer.h"
#include "engine/Counters.h"
#include "engine/FallCycle.h"
#include "engine/Playfield.h"
#include "settings/ModBlock.h"

class RandomSource;
class Surface;

// What the game needs of its window besides the two drawing surfaces, so that the cycle
// runs without any widget. The window decides how it shows what it is told.
class SingleGameWindow {
public:
    virtual ~SingleGameWindow() = default;
    // A new game: the window shows its captions, the counters and the start level.
    virtual void GameStarted(const Counters& counters, int startLine) = 0;
    // The rows, the points or the speed changed; the speed rises with the score and is a
    // setting, which the window keeps for the options dialog and the next start.
    virtual void CountersChanged(const Counters& counters) = 0;
    // The high-score entry of the game just ended; it may ask for a name.
    virtual void SaveRecord(int lineCount, int score) = 0;
    // The ranking window, shown without blocking.
    virtual void ShowFrmPhb() = 0;
    // Puts what has been drawn on the screen at once: a cue that plays to its end holds the
    // event loop, and the player should see the field it sounds for meanwhile.
    virtual void ShowDrawing() {}
};

// One single-player game: the start command, the fall tick with its locking, scoring,
// speed rise and sound cues, and the keys. It owns no clock: the window hands it the fall
// timer Timer1, calls Tick when that timer ticks, and hands on the keys. Whether a game runs
// is whether Timer1 runs.
class SingleGame {
public:
    SingleGame(SingleGameWindow& window, Surface& gameArea, Surface& nextArea, SoundPlayer& sound,
               RandomSource& random, FallTimer& timer1);
    SingleGame(const SingleGame&) = delete;
    SingleGame& operator=(const SingleGame&) = delete;

    // The start command: a fresh game with these settings, running. Replaces a game in
    // progress.
    void Start(const ModBlock::Settings& settings);
    // The options dialog stored a setting: the game goes on with the new ones, each from its
    // next use (the fall interval from the next row or key, the colour from the next block).
    void SetSettings(const ModBlock::Settings& settings) { m_settings = settings; }
    // The settings the game goes by.
    const ModBlock::Settings& Settings() const { return m_settings; }
    // The pause command, which the other menu commands begin with too: Timer1 stops, and a
    // move or turn key or a start goes on.
    void Pause() { m_timer1.SetEnabled(false); }
    // One tick of Timer1: the item falls one row or locks.
    void Tick();
    // A key press that the window saw, as a virtual-key code; true when it is one of the
    // four keys of the game, which the window then keeps to itself.
    bool KeyDown(int virtualKey);
    // A key release that reached the playfield surface; true for the game's keys.
    bool KeyUp(int virtualKey);

    // The fall interval of the current speed. From speed 10 on it stays at the speed-9
    // interval, since the formula would give 0 or less and the game would stop falling.
    // Before the first start it is the timer's designed interval.
    int FallInterval() const;

    Playfield& Field() { return m_field; }
    const Playfield& Field() const { return m_field; }

private:
    // Shows the counters as they stand.
    void ShowHsFs();
    void LockCue();
    void ClearLine();
    void Play(const char* fileName, SoundMode mode);

    SingleGameWindow& m_window;
    SoundPlayer& m_sound;
    RandomSource& m_random;
    FallTimer& m_timer1;
    ModBlock::Settings m_settings;
    Playfield m_field;
};
