/*
 * Builds the two-player window and passes events between its widgets and the DuoGame it owns.
 * Timer ticks, key presses and menu actions go into the game; the game answers through the private
 * DuoGameWindow interface, which shows the labels, updates the counters and announces a loser. The
 * constructor's order matters: the form comes first, then the surfaces and label table, then the
 * game that draws on them.
 */
#include "ui/duo/Block2.h"

#include "ui_Block2.h"

#include "settings/ModBlock.h"
#include "ui/info/FrmAbout.h"
#include "ui/options/FrmOption.h"
#include "windowing/Accessibility.h"
#include "windowing/Dialogs.h"
#include "windowing/SurfaceWidget.h"
#include "windowing/WindowPlacement.h"

#include <QCoreApplication>

namespace {
// The drawing surfaces, in pixels of the client area, in the order the window keeps them.
constexpr std::array<QRect, 4> SurfacePlaces = {
    QRect{20, 20, 210, 410}, QRect{230, 50, 101, 111},  // GameArea1, NextArea1
    QRect{370, 20, 210, 410}, QRect{580, 50, 101, 111}, // GameArea2, NextArea2
};
// Index i here goes with SurfacePlaces[i] and m_surfaces[i]. GameArea and NextArea pick by fixed
// index, so player 2's pair must stay at 2 and 3.
const char* const SurfaceNames[] = {"GameArea1", "NextArea1", "GameArea2", "NextArea2"};

// The game-over message that names player p as the loser.
QString GameOverText(int player) {
    // Any number other than 1 gets the second player's text.
    return player == 1 ? QStringLiteral("对不起！NO.1, 你己经死了")
                       : QStringLiteral("对不起！NO.2, 你己经死了");
}
} // namespace

Block2::Block2(RandomSource& random, QWidget* parent)
    : GameWindow(parent), m_ui(std::make_unique<Ui::Block2>()) {
    m_ui->setupUi(this);
    SetUpClientArea(m_ui->Game, m_ui->help);
    QPalette black = centralWidget()->palette();
    black.setColor(QPalette::Window, Qt::black);
    for (QFrame* line : {m_ui->Line1, m_ui->Line2, m_ui->Line3, m_ui->Line4, m_ui->Line5,
                         m_ui->Line6, m_ui->Line7, m_ui->Line8})
        line->setPalette(black);

    for (std::size_t i = 0; i < m_surfaces.size(); ++i)
        m_surfaces[i] = AddSurface(SurfaceNames[i], SurfacePlaces[i], Releases::Passed);
    for (int player : {1, 2}) {
        NameSurface(*GameArea(player), QStringLiteral("游戏区 %1").arg(player));
        NameSurface(*NextArea(player), QStringLiteral("下一个 %1").arg(player));
    }
    SetWindowReleases(Releases::Passed);

    // Filled by position, so each row must follow the field order of PlayerLabels; row 0 is player
    // 1.
    m_labels = {
        {{m_ui->LabNext1, m_ui->LabScore1, m_ui->LabShowScore1, m_ui->Labline1, m_ui->LabShowLine1},
         {m_ui->LabNext2, m_ui->LabScore2, m_ui->LabShowScore2, m_ui->LabLine2,
          m_ui->LabShowLine2}}};
    // They stay hidden until GameStarted shows them.
    for (const PlayerLabels& labels : m_labels)
        for (QLabel* label :
             {labels.Next, labels.Score, labels.ShowScore, labels.Line, labels.ShowLine})
            label->hide();

    // Loaded hidden, the window takes its size at once: it is centred by it.
    adjustSize();

    // DuoGameWindow is a private base, so the conversion has to happen inside the class;
    // make_unique could not do it.
    DuoGameWindow& asGameWindow = *this;
    m_game = std::make_unique<DuoGame>(asGameWindow, DuoSurfaces{*GameArea(1), *NextArea(1)},
                                       DuoSurfaces{*GameArea(2), *NextArea(2)}, random,
                                       DuoTimers{Timer1, Timer2});
    // The ticks use m_game, so they are set once it exists.
    Timer1.OnTick = [this] { m_game->Tick(1); };
    Timer2.OnTick = [this] { m_game->Tick(2); };
    m_messageBox = [this](const QString& text) { MessageBox(this, text); };
    ConnectMenu();
    Load();
}

// Defined here, where Ui::Block2 is a complete type, as the unique_ptr needs to delete it.
Block2::~Block2() = default;

void Block2::Load() {
    CentreOnScreen(*this, size());
}

void Block2::ConnectMenu() {
    // The settings are read at each start, so a change made in the options applies from the next
    // match.
    connect(m_ui->start, &QAction::triggered, this, [this] { m_game->Start(ModBlock::Current()); });
    StopThen(m_ui->option, [this] {
        ShowFrmOption([this](int playerCount) { SwitchWindows(playerCount); },
                      [this] { SettingsStored(); });
    });
    StopThen(m_ui->GamePause, nullptr);
    StopThen(m_ui->exit, [] { QCoreApplication::exit(0); });
    // The help item of this window has never shown anything.
    StopThen(m_ui->about, [] { ShowFrmAbout(); });
}

void Block2::SetMessageBox(std::function<void(const QString& text)> messageBox) {
    m_messageBox = std::move(messageBox);
}

void Block2::GameStarted() {
    for (int player : {1, 2}) {
        const PlayerLabels& labels = Labels(player);
        for (QLabel* label :
             {labels.Next, labels.Score, labels.ShowScore, labels.Line, labels.ShowLine})
            label->show();
        // Default counters replace the figures left from the match before.
        CountersChanged(player, {});
    }
}

void Block2::CountersChanged(int player, const Counters& counters) {
    const PlayerLabels& labels = Labels(player);
    ShowCounter(*labels.ShowScore, *labels.Score, QString::number(counters.Score));
    ShowCounter(*labels.ShowLine, *labels.Line, QString::number(counters.LineCount));
}

void Block2::PlayerLost(int player) {
    // An empty function given to SetMessageBox silences the message; calling it unchecked would
    // throw.
    if (m_messageBox)
        m_messageBox(GameOverText(player));
}
