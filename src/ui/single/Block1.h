#pragma once

#include "platform/GameTimer.h"
#include "single/SingleGame.h"
#include "windowing/GameWindow.h"

#include <memory>

class RandomSource;
class SoundPlayer;
class SurfaceWidget;

namespace Ui {
class Block1;
}

// The single-player window, the one shown at start-up.
class Block1 : public GameWindow, private SingleGameWindow {
    Q_OBJECT
public:
    // The client area below the menu bar.
    static constexpr int ClientWidth = 356;
    static constexpr int ClientHeight = 453;

    Block1(SoundPlayer& sound, RandomSource& random, QWidget* parent = nullptr);
    ~Block1() override;

    int PlayerCount() const override { return 1; }

    SingleGame& Game() { return *m_game; }
    // The game's fall timer, which the window runs and the game sets.
    GameTimer Timer1{DesignedInterval};
    SurfaceWidget* GameArea() const { return m_gameArea; }
    SurfaceWidget* NextArea() const { return m_nextArea; }

    // The load's centring: the middle of the screen by the window's outer size.
    void CentreOnScreen();

private:
    void ConnectMenu();

    bool KeyDown(int virtualKey) override { return m_game->KeyDown(virtualKey); }
    bool KeyUp(int virtualKey) override { return m_game->KeyUp(virtualKey); }
    void StopTimers() override { m_game->Pause(); }

    void GameStarted(const Counters& counters, int startLine) override;
    void CountersChanged(const Counters& counters) override;
    void SaveRecord(int lineCount, int score) override;
    void ShowFrmPhb() override;
    void ShowDrawing() override;

    std::unique_ptr<Ui::Block1> m_ui;
    SurfaceWidget* m_gameArea = nullptr;
    SurfaceWidget* m_nextArea = nullptr;
    std::unique_ptr<SingleGame> m_game;
};
