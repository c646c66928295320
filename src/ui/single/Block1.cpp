#include "ui/single/Block1.h"

#include "ui_Block1.h"

#include "scores/HighScores.h"
#include "settings/ModBlock.h"
#include "ui/info/FrmAbout.h"
#include "ui/info/FrmHelp.h"
#include "ui/options/FrmOption.h"
#include "ui/ranking/FrmPhb.h"
#include "ui/ranking/InputBoxPrompt.h"
#include "ui/ranking/LockWaitBox.h"
#include "ui/ranking/ResultEntry.h"
#include "windowing/Accessibility.h"
#include "windowing/Dialogs.h"
#include "windowing/SurfaceWidget.h"
#include "windowing/WindowPlacement.h"

#include <QCoreApplication>

namespace {
// The two drawing surfaces, in pixels of the client area.
constexpr QRect GameAreaPlace{20, 20, 210, 410};
constexpr QRect NextAreaPlace{240, 60, 111, 111};

// What a screen reader says as a game ends, and with the name prompt, which itself only
// congratulates: that the game is over, and its result.
QString GameOverNote(int lineCount, int score) {
    return QStringLiteral("游戏结束，得分 %1，行数 %2").arg(score).arg(lineCount);
}
} // namespace

Block1::Block1(SoundPlayer& sound, RandomSource& random, QWidget* parent)
    : GameWindow(parent), m_ui(std::make_unique<Ui::Block1>()) {
    m_ui->setupUi(this);
    SetUpClientArea(m_ui->Game, m_ui->help);
    // Only the playfield takes the release that ends a fast drop.
    m_gameArea = AddSurface("GameArea", GameAreaPlace, Releases::Passed);
    m_nextArea = AddSurface("NextArea", NextAreaPlace, Releases::Kept);
    NameSurface(*m_gameArea, QStringLiteral("游戏区"));
    NameSurface(*m_nextArea, QStringLiteral("下一个"));

    // Before the first game only the speed and the start level show, without their captions.
    for (QLabel* label : {m_ui->LabNext, m_ui->Labscore, m_ui->LabShowScore, m_ui->Labline,
                          m_ui->LabShowLine, m_ui->LabSpeed, m_ui->LabStartLine})
        label->hide();

    SingleGameWindow& asGameWindow = *this;
    m_game =
        std::make_unique<SingleGame>(asGameWindow, *m_gameArea, *m_nextArea, sound, random, Timer1);
    Timer1.OnTick = [this] { m_game->Tick(); };
    ConnectMenu();
}

Block1::~Block1() = default;

void Block1::CentreOnScreen() {
    ::CentreOnScreen(*this, sizeHint());
}

void Block1::ConnectMenu() {
    connect(m_ui->start, &QAction::triggered, this, [this] { m_game->Start(ModBlock::Current()); });
    StopThen(m_ui->option, [this] {
        ShowFrmOption([this](int playerCount) { SwitchWindows(playerCount); },
                      [this] { SettingsStored(); });
    });
    StopThen(m_ui->GamePause, nullptr);
    StopThen(m_ui->GamePhb, [this] { ShowFrmPhb(); });
    StopThen(m_ui->exit, [] { QCoreApplication::exit(0); });
    StopThen(m_ui->helpzt, [] { ShowFrmHelp(); });
    StopThen(m_ui->about, [] { ShowFrmAbout(); });
}

void Block1::ShowDrawing() {
    m_gameArea->repaint();
    m_nextArea->repaint();
}

void Block1::GameStarted(const Counters& counters, int startLine) {
    Announce(*this, QString());
    for (QLabel* label : {m_ui->LabNext, m_ui->Labscore, m_ui->LabShowScore, m_ui->Labline,
                          m_ui->LabShowLine, m_ui->LabSpeed, m_ui->LabStartLine})
        label->show();
    CountersChanged(counters);
    ShowCounter(*m_ui->LabShowStartLine, *m_ui->LabStartLine, QString::number(startLine));
}

void Block1::CountersChanged(const Counters& counters) {
    // The speed the game reached is the setting the options dialog shows and the next game
    // starts with.
    ModBlock::Speed = counters.Speed;
    ShowCounter(*m_ui->LabShowScore, *m_ui->Labscore, QString::number(counters.Score));
    ShowCounter(*m_ui->LabShowLine, *m_ui->Labline, QString::number(counters.LineCount));
    ShowCounter(*m_ui->LabShowSpeed, *m_ui->LabSpeed, QString::number(counters.Speed));
}

void Block1::SaveRecord(int lineCount, int score) {
    // Said whether or not the result enters the table, and so whether or not a prompt opens.
    const QString note = GameOverNote(lineCount, score);
    Announce(*this, note);
    FileError error = FileError::None;
    {
        // A session that ends meanwhile ends once the result is stored.
        const ResultEntry entry(lineCount, score);
        error = ::SaveRecord(lineCount, score, InputBoxPrompt(this, note),
                             LockWaitBox(this, LockWaitFor::Save));
    }
    // A result that could not be stored is said, not silently dropped.
    if (error != FileError::None)
        MessageBox(this, UnsavedResultText(score, error));
}

void Block1::ShowFrmPhb() {
    ::ShowFrmPhb();
}
