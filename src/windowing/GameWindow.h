#pragma once

#include <QMainWindow>

#include <functional>
#include <vector>

class QAction;
class QMenu;
class QRect;
class SurfaceWidget;

// What the two game windows share: a main window with a close box only and a size fixed by
// its client area, menus that carry their names, a white client area with drawing surfaces
// that let the window see every key first, the rule that closing it ends the program, and
// the rule that a game never runs on where the player cannot play it: when no window of the
// program is active any more (another program took the focus, the window was minimised, the
// screen was locked) or a modal box opens, every game stops as the pause command stops it.
// The player's keys resume it as they resume a paused game.
class GameWindow : public QMainWindow {
    Q_OBJECT
public:
    // Stops the game of every game window, shown or hidden, as the pause command does; a
    // game that is stopped already stays as it is.
    static void PauseEveryGame();

    // What the options dialog does on confirmation: show the game window of the chosen
    // player count and hide the other. Set by whoever owns both game windows.
    void SetSwitchWindows(std::function<void(int playerCount)> switchWindows);
    // What follows each setting the options dialog stores: the games take the settings as
    // they now stand. Set by whoever owns both game windows.
    void SetSettingsStored(std::function<void()> settingsStored);

    // The players of the game in the window, 1 or 2.
    virtual int PlayerCount() const = 0;

    void setVisible(bool visible) override;

protected:
    explicit GameWindow(QWidget* parent);

    // After the form is set up: names the two menus' items, paints the client area white and
    // fixes the window at the size of its client area and menu bar.
    void SetUpClientArea(QMenu* game, QMenu* help);

    // Which keys a surface passes on when it holds the focus: presses always, releases only
    // where the window's form says so.
    enum class Releases { Kept, Passed };
    // A drawing surface at its place in the client area, in pixels. The game sees each key
    // press whichever surface holds the focus; surfaces take the focus in the order made.
    SurfaceWidget* AddSurface(const char* name, const QRect& place, Releases releases);
    // Whether releases sent to the window itself reach the game.
    void SetWindowReleases(Releases releases) { m_windowReleases = releases; }

    // A menu command that stops the game's timers first, then does what it does (if anything).
    void StopThen(QAction* command, std::function<void()> action);
    // The window switch, when one has been set.
    void SwitchWindows(int playerCount);
    // The settings' hand-over, when one has been set.
    void SettingsStored();

    // The game behind the window. A key the game takes (true) goes no further; any other
    // key goes on to the surface and the window, for the focus keys and the menus.
    virtual bool KeyDown(int virtualKey) = 0;
    virtual bool KeyUp(int virtualKey) = 0;
    // Pauses the game, as its pause command does.
    virtual void StopTimers() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::function<void(int)> m_switchWindows;
    std::function<void()> m_settingsStored;
    std::vector<SurfaceWidget*> m_surfaces;
    std::vector<SurfaceWidget*> m_releasing; // the surfaces whose releases reach the game
    Releases m_windowReleases = Releases::Kept;
};
