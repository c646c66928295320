/*
 * Builds the single-player window and joins it to a SingleGame, which draws on the two surfaces
 * and calls back through the SingleGameWindow base for labels, repaints, score saving and the
 * ranking. Key events reach the game through an event filter on the surfaces or through the
 * window's own handler. The menu items other than start switch the fall timer off before they do
 * anything else. The surfaces must exist before the game, which takes references to them, and the
 * game before ConnectMenu, which dereferences it.
 */
#include "single/Block1.h"

#include "ui_Block1.h"

#include "info/FrmAbout.h"
#include "info/FrmHelp.h"
#include "platform/KeyCodes.h"
#include "platform/SurfaceWidget.h"
#include "platform/Taskbar.h"
#include "platform/WindowPlacement.h"
#include "scores/FrmPhb.h"
#include "scores/HighScores.h"
#include "scores/InputBoxPrompt.h"
#include "settings/FrmOption.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>

#include <cstddef>

namespace {
// The two drawing surfaces, in pixels of the client area.
constexpr QRect GameAreaPlace{20, 20, 210, 410};
constexpr QRect NextAreaPlace{240, 60, 111, 111};
} // namespace

Block1::Block1(SoundPlayer& sound, RandomSource& random, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::Block1>()) {
    m_ui->setupUi(this);
    // The menu items carry the names of the menus they open.
    m_ui->Game->menuAction()->setObjectName(QStringLiteral("Game"));
    m_ui->help->menuAction()->setObjectName(QStringLiteral("help"));

    QWidget* client = m_ui->centralwidget;
    QPalette white = client->palette();
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);

    m_gameArea = new SurfaceWidget(GameAreaPlace.width(), GameAreaPlace.height(), client);
    m_gameArea->setObjectName(QStringLiteral("GameArea"));
    m_gameArea->move(GameAreaPlace.topLeft());
    m_nextArea = new SurfaceWidget(NextAreaPlace.width(), NextAreaPlace.height(), client);
    m_nextArea->setObjectName(QStringLiteral("NextArea"));
    m_nextArea->move(NextAreaPlace.topLeft());
    setTabOrder(m_gameArea, m_nextArea);
    // Key releases are filtered for this surface alone, so it gets the focus first.
    m_gameArea->setFocus();
    // Key preview: the window sees each key before the surface that has the focus.
    m_gameArea->installEventFilter(this);
    m_nextArea->installEventFilter(this);

    // Label() indexes this array with the numeric value of a GameLabel, so the order here must
    // follow the enumerators.
    m_labels = {m_ui->LabNext,      m_ui->Labscore,     m_ui->LabShowScore,
                m_ui->Labline,      m_ui->LabShowLine,  m_ui->LabSpeed,
                m_ui->LabShowSpeed, m_ui->LabStartLine, m_ui->LabShowStartLine};
    // The speed and start line values stay visible; the other seven labels wait for ShowLabel.
    for (QLabel* label : m_labels)
        if (label != m_ui->LabShowSpeed && label != m_ui->LabShowStartLine)
            label->hide();

    // The window is as big as its client area plus the menu bar, and no bigger.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The base is private, so the conversion has to happen inside this class; make_unique could
    // not do it.
    SingleGameWindow& asGameWindow = *this;
    m_game = std::make_unique<SingleGame>(asGameWindow, *m_gameArea, *m_nextArea, sound, random);
    ConnectMenu();
}

// Defaulted here, where Ui::Block1 is a complete type, as the unique_ptr needs to delete it.
Block1::~Block1() = default;

void Block1::CentreOnScreen() {
    ::CentreOnScreen(*this, sizeHint());
}

void Block1::ConnectMenu() {
    // The connections keep this reference, so m_game must not be replaced once they are made.
    GameTimer& timer = m_game->Timer1;
    connect(m_ui->start, &QAction::triggered, this, [this] { m_game->Start(); });
    connect(m_ui->option, &QAction::triggered, this, [this, &timer] {
        timer.SetEnabled(false);
        // m_switchWindows is looked up when the callback runs, so it may be set after the menu is
        // connected; while it is empty, no window is switched.
        ShowFrmOption([this](int playerCount) {
            if (m_switchWindows)
                m_switchWindows(playerCount);
        });
    });
    connect(m_ui->GamePause, &QAction::triggered, this, [&timer] { timer.SetEnabled(false); });
    connect(m_ui->GamePhb, &QAction::triggered, this, [this, &timer] {
        timer.SetEnabled(false);
        ShowFrmPhb();
    });
    connect(m_ui->exit, &QAction::triggered, this, [&timer] {
        timer.SetEnabled(false);
        QCoreApplication::exit(0);
    });
    connect(m_ui->helpzt, &QAction::triggered, this, [&timer] {
        timer.SetEnabled(false);
        ShowFrmHelp();
    });
    connect(m_ui->about, &QAction::triggered, this, [&timer] {
        timer.SetEnabled(false);
        ShowFrmAbout();
    });
}

void Block1::SetSwitchWindows(std::function<void(int playerCount)> switchWindows) {
    m_switchWindows = std::move(switchWindows);
}

void Block1::ShowDrawing() {
    // repaint() paints before it returns, where update() would wait for the event loop, so the
    // drawing is current even if the caller blocks next.
    m_gameArea->repaint();
    m_nextArea->repaint();
}

QLabel* Block1::Label(GameLabel label) const {
    return m_labels[static_cast<std::size_t>(label)];
}

void Block1::ShowLabel(GameLabel label) {
    Label(label)->show();
}

void Block1::SetCaption(GameLabel label, const QString& text) {
    Label(label)->setText(text);
}

// The :: picks the free function; the bare name would find this member instead.
void Block1::SaveRecord() {
    const Playfield& field = m_game->Field();
    ::SaveRecord(field.LineCount, field.Score, InputBoxPrompt(this));
}

void Block1::ShowFrmPhb() {
    ::ShowFrmPhb();
}

bool Block1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int code = VirtualKey(*static_cast<QKeyEvent*>(event));
        m_game->KeyDown(code);
        // True ends the event here, so the game does not get the same press again through
        // keyPressEvent.
        return SingleGame::IsGameKey(code);
    }
    if (event->type() == QEvent::KeyRelease && watched == m_gameArea) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        const int code = VirtualKey(key);
        // A release that fails this test does not reach the game, yet is still swallowed when the
        // key is one of the game's.
        if (IsRealRelease(key))
            m_game->KeyUp(code);
        return SingleGame::IsGameKey(code);
    }
    return QMainWindow::eventFilter(watched, event);
}

void Block1::keyPressEvent(QKeyEvent* event) {
    // Keys sent to the window itself. A key a surface let through arrives here a second
    // time, but only the game's own keys do anything, and those the surfaces keep.
    m_game->KeyDown(VirtualKey(*event));
    QMainWindow::keyPressEvent(event);
}

void Block1::closeEvent(QCloseEvent* event) {
    // Closing the window ends the program at once, hidden windows and all.
    event->accept();
    // exit() only asks the event loop to end and then returns, so the timer is stopped first.
    m_game->Timer1.SetEnabled(false);
    QCoreApplication::exit(0);
}

void Block1::setVisible(bool visible) {
    // Applies only on the change from hidden to visible, before the base class shows the window.
    if (visible && !isVisible())
        KeepOffTaskbar(*this);
    QMainWindow::setVisible(visible);
}
