#pragma once

#include "core/SoundPlayer.h"
#include "engine/FallCycle.h"
#include "engine/Playfield.h"
#include "platform/GameTimer.h"

#include <QString>

class RandomSource;
class Surface;

// The labels of the single-player window that the game writes.
enum class GameLabel {
    LabNext,
    Labscore,
    LabShowScore,
    Labline,
    LabShowLine,
    LabSpeed,
    LabShowSpeed,
    LabStartLine,
    LabShowStartLine,
};

// What the game needs of its window besides the two drawing surfaces, so that the cycle
// runs without any widget.
class SingleGameWindow {
public:
    virtual ~SingleGameWindow() = default;
    virtual void ShowLabel(GameLabel label) = 0;
    virtual void SetCaption(GameLabel label, const QString& text) = 0;
    // The high-score entry of the game just ended; it may ask for a name.
    virtual void SaveRecord() = 0;
    // The ranking window, shown without blocking.
    virtual void ShowFrmPhb() = 0;
    // Puts what has been drawn on the screen at once: a cue that plays to its end holds the
    // event loop, and the player should see the field it sounds for meanwhile.
    virtual void ShowDrawing() {}
};

// One single-player game: the start command, the fall tick with its locking, scoring,
// speed rise and sound cues, and the keys. Whether a game runs is whether Timer1 runs.
class SingleGame {
public:
    SingleGame(SingleGameWindow& window, Surface& gameArea, Surface& nextArea, SoundPlayer& sound,
               RandomSource& random);
    SingleGame(const SingleGame&) = delete;
    SingleGame& operator=(const SingleGame&) = delete;

    // The start command: a fresh game, running. Replaces a game in progress.
    void Start();
    // One tick of Timer1: the item falls one row or locks.
    void Tick();
    // A key press that the window saw, as a virtual-key code.
    void KeyDown(int virtualKey);
    // A key release that reached the playfield surface.
    void KeyUp(int virtualKey);
    // True for the four keys of the game.
    static bool IsGameKey(int virtualKey);

    // The fall interval of the current speed. From speed 10 on it stays at the speed-9
    // interval, since the formula would give 0 or less and the game would stop falling.
    // Before the first start it is the timer's designed interval.
    int FallInterval() const;
    void ShowHsFs();

    Playfield& Field() { return m_field; }
    const Playfield& Field() const { return m_field; }

    GameTimer Timer1;

private:
    void LockCue();
    void ClearLine();
    void Play(const char* fileName, SoundMode mode);

    SingleGameWindow& m_window;
    SoundPlayer& m_sound;
    RandomSource& m_random;
    Playfield m_field;
};
