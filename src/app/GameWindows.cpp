#include "app/GameWindows.h"

#include "engine/ItemTable.h"
#include "input/GamePads.h"
#include "platform/ClockRandom.h"
#include "settings/ModBlock.h"
#include "sound/Sound.h"
#include "ui/duo/Block2.h"
#include "ui/single/Block1.h"
#include "windowing/ActiveWindowKeys.h"
#include "windowing/Appearance.h"
#include "windowing/Dialogs.h"
#include "windowing/KeyRepeat.h"
#include "windowing/WindowPlacement.h"

#include <QApplication>
#include <QTimer>

GameWindows::GameWindows(SoundPlayer& sound, RandomSource& random)
    : m_block1(std::make_unique<Block1>(sound, random)) {
    ModBlock::SetDefaultSettings();
    m_block1->CentreOnScreen();
    // Kept in its place in the start-up order; the table needs no filling (ItemTable.h).
    InitItemTable();
    // Block2 centres itself as it loads.
    m_block2 = std::make_unique<Block2>(random);
    // Both windows, their menus and captions keep the game's colours under any theme.
    UseGamePalette(*m_block1);
    UseGamePalette(*m_block2);

    const auto switchWindows = [this](int playerCount) { SwitchWindows(playerCount); };
    m_block1->SetSwitchWindows(switchWindows);
    m_block2->SetSwitchWindows(switchWindows);
    // Both games go on with what the options dialog stores, whichever window opened it.
    const auto settingsStored = [this] {
        m_block1->Game().SetSettings(ModBlock::Current());
        m_block2->Game().SetSettings(ModBlock::Current());
    };
    m_block1->SetSettingsStored(settingsStored);
    m_block2->SetSettingsStored(settingsStored);
}

// Defined here, where Block1 and Block2 are complete types, as unique_ptr needs to delete them.
GameWindows::~GameWindows() = default;

void GameWindows::SwitchWindows(int playerCount) {
    // Any count other than 2 shows the single-player window.
    if (playerCount == 2) {
        m_block1->hide();
        m_block2->show();
    } else {
        m_block2->hide();
        m_block1->show();
    }
}

int RunPelmora(QApplication& app, const QString& notice) {
    InstallFontSubstitutions();
    app.setWindowIcon(ProgramIcon());
    FocusShownWindows();
    SdlSoundPlayer sound;
    ClockRandom random;
    GameWindows windows(sound, random);
    Block1& block1 = windows.SinglePlayerWindow();
    block1.show();
    if (!notice.isEmpty())
        QTimer::singleShot(0, &block1, [&block1, notice] { MessageBox(&block1, notice); });
    // The pads reach the game's windows as keys; they are looked for once the game is open.
    ActiveWindowKeys padKeys;
    GamePads pads(padKeys, DesktopKeyRepeat());
    QTimer::singleShot(0, &pads, [&pads] { pads.Start(); });
    return app.exec();
}
