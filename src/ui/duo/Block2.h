#pragma once

#include "duo/DuoGame.h"
#include "platform/GameTimer.h"
#include "windowing/GameWindow.h"

#include <array>
#include <functional>
#include <memory>

class QLabel;
class RandomSource;
class SurfaceWidget;

namespace Ui {
class Block2;
}

// The two-player window. Loaded hidden at start-up and centred on the screen; the options
// dialog shows it in place of the single-player window. Hiding it leaves the match as it is.
class Block2 : public GameWindow, private DuoGameWindow {
    Q_OBJECT
public:
    // The client area below the menu bar.
    static constexpr int ClientWidth = 704;
    static constexpr int ClientHeight = 453;

    explicit Block2(RandomSource& random, QWidget* parent = nullptr);
    ~Block2() override;

    int PlayerCount() const override { return 2; }

    DuoGame& Game() { return *m_game; }
    // The players' fall timers, which the window runs and the game sets.
    GameTimer Timer1{DesignedInterval};
    GameTimer Timer2{DesignedInterval};
    GameTimer& Timer(int player) { return player == 1 ? Timer1 : Timer2; }
    SurfaceWidget* GameArea(int player) const { return m_surfaces[player == 1 ? 0 : 2]; }
    SurfaceWidget* NextArea(int player) const { return m_surfaces[player == 1 ? 1 : 3]; }

    // The game-over message; the modal message box unless replaced.
    void SetMessageBox(std::function<void(const QString& text)> messageBox);

private:
    void Load();
    void ConnectMenu();

    bool KeyDown(int virtualKey) override { return m_game->KeyDown(virtualKey); }
    bool KeyUp(int virtualKey) override { return m_game->KeyUp(virtualKey); }
    void StopTimers() override { m_game->Pause(); }

    // One player's five labels, in the order the window names them.
    struct PlayerLabels {
        QLabel* Next;
        QLabel* Score;
        QLabel* ShowScore;
        QLabel* Line;
        QLabel* ShowLine;
    };
    const PlayerLabels& Labels(int player) const { return m_labels[player == 1 ? 0 : 1]; }

    void GameStarted() override;
    void CountersChanged(int player, const Counters& counters) override;
    void PlayerLost(int player) override;

    std::unique_ptr<Ui::Block2> m_ui;
    std::array<SurfaceWidget*, 4> m_surfaces{}; // GameArea1, NextArea1, GameArea2, NextArea2
    std::array<PlayerLabels, 2> m_labels{};
    std::unique_ptr<DuoGame> m_game;
    std::function<void(const QString&)> m_messageBox;
};
