#pragma once

#include "single/SingleGame.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>

class QLabel;
class RandomSource;
class SoundPlayer;
class SurfaceWidget;

namespace Ui {
class Block1;
}

// The single-player window, the one shown at start-up.
class Block1 : public QMainWindow, private SingleGameWindow {
    Q_OBJECT
public:
    // The client area below the menu bar.
    static constexpr int ClientWidth = 356;
    static constexpr int ClientHeight = 453;

    Block1(SoundPlayer& sound, RandomSource& random, QWidget* parent = nullptr);
    ~Block1() override;

    SingleGame& Game() { return *m_game; }
    SurfaceWidget* GameArea() const { return m_gameArea; }
    SurfaceWidget* NextArea() const { return m_nextArea; }
    QLabel* Label(GameLabel label) const;

    // The load's centring: the middle of the screen by the window's outer size.
    void CentreOnScreen();
    // What the options dialog does on confirmation: show the game window of the chosen
    // player count and hide the other. Set by whoever owns both game windows.
    void SetSwitchWindows(std::function<void(int playerCount)> switchWindows);

    void setVisible(bool visible) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ConnectMenu();

    void ShowLabel(GameLabel label) override;
    void SetCaption(GameLabel label, const QString& text) override;
    void SaveRecord() override;
    void ShowFrmPhb() override;
    void ShowDrawing() override;

    std::unique_ptr<Ui::Block1> m_ui;
    SurfaceWidget* m_gameArea = nullptr;
    SurfaceWidget* m_nextArea = nullptr;
    std::array<QLabel*, 9> m_labels{};
    std::unique_ptr<SingleGame> m_game;
    std::function<void(int)> m_switchWindows;
};
