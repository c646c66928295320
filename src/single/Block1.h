#pragma once

#include "SingleGame.h"

#include <QMainWindow>

#include <array>
#include <memory>

class Block2;
class QApplication;
class QLabel;
class RandomSource;
class SoundPlayer;
class SurfaceWidget;

namespace Ui {
class Block1;
}

// The single-player window and the program's start-up window. Loading it sets the
// defaults, fills the shape table and loads the two-player window hidden.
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
    Block2* TwoPlayerWindow() const { return m_block2.get(); }

    void setVisible(bool visible) override;

    // Shows the game window of one or two players and hides the other; both keep their games.
    void SwitchWindows(int playerCount);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Load(RandomSource& random);
    void CentreOnScreen();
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
    std::unique_ptr<Block2> m_block2;
};

// Starts the game: the single-player window and everything it loads, then the event loop.
int RunPelmora(QApplication& app);
