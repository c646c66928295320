#pragma once

#include <QWidget>

#include <functional>
#include <map>
#include <memory>

class GameTimer;
class QComboBox;
class QRadioButton;
class SurfaceWidget;

namespace Ui {
class FrmOption;
}

// The options dialog. The player-count and attack buttons store their setting as soon as
// they are clicked; speed, start level and colour are stored only by the confirmation,
// which also switches to the game window of the chosen player count.
class FrmOption : public QWidget {
    Q_OBJECT

public:
    // switchWindows hides and shows the game windows for the given player count; the
    // confirmation calls it after the dialog is gone. settingsStored is called after each
    // store, so that the games go on with the settings as they now stand.
    explicit FrmOption(std::function<void(int playerCount)> switchWindows,
                       std::function<void()> settingsStored = nullptr, QWidget* parent = nullptr);
    ~FrmOption() override;

private:
    void Load();
    void ConnectButtons();
    void SetPlayerState(int playerCount);
    void Timer1Timer();
    void CmdOkClick();
    void SettingsStored();

    std::unique_ptr<Ui::FrmOption> m_ui;
    SurfaceWidget* PicColor = nullptr;
    GameTimer* Timer1 = nullptr;
    std::map<int, QRadioButton*> OpLine;  // index = rows per attack
    std::map<int, QRadioButton*> OpScore; // index = points per attack
    std::function<void(int)> m_switchWindows;
    std::function<void()> m_settingsStored;
};

// Shows the options dialog without blocking; when it is already open it only comes to the
// front, without a new load (and keeps the switchWindows it was opened with). The dialog
// is destroyed when it is confirmed or closed.
QWidget* ShowFrmOption(std::function<void(int playerCount)> switchWindows,
                       std::function<void()> settingsStored = nullptr);
