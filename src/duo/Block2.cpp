#include "duo/Block2.h"

#include "ui_Block2.h"

#include "info/FrmAbout.h"
#include "platform/ClockRandom.h"
#include "platform/Dialogs.h"
#include "platform/KeyCodes.h"
#include "platform/SurfaceWidget.h"
#include "platform/Taskbar.h"
#include "platform/WindowPlacement.h"
#include "settings/FrmOption.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>

namespace {
// The drawing surfaces, in pixels of the client area, in the order the window keeps them.
constexpr std::array<QRect, 4> SurfacePlaces = {
    QRect{20, 20, 210, 410}, QRect{230, 50, 101, 111},  // GameArea1, NextArea1
    QRect{370, 20, 210, 410}, QRect{580, 50, 101, 111}, // GameArea2, NextArea2
};
const char* const SurfaceNames[] = {"GameArea1", "NextArea1", "GameArea2", "NextArea2"};
} // namespace

Block2::Block2(QWidget* parent) : Block2(std::make_unique<ClockRandom>(), nullptr, parent) {}

Block2::Block2(RandomSource& random, QWidget* parent) : Block2(nullptr, &random, parent) {}

Block2::Block2(std::unique_ptr<RandomSource> ownRandom, RandomSource* random, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_ui(std::make_unique<Ui::Block2>()), m_ownRandom(std::move(ownRandom)) {
    m_ui->setupUi(this);
    // The menu items carry the names of the menus they open.
    m_ui->Game->menuAction()->setObjectName(QStringLiteral("Game"));
    m_ui->help->menuAction()->setObjectName(QStringLiteral("help"));

    QWidget* client = m_ui->centralwidget;
    QPalette white = client->palette();
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);
    QPalette black = client->palette();
    black.setColor(QPalette::Window, Qt::black);
    for (QFrame* line : {m_ui->Line1, m_ui->Line2, m_ui->Line3, m_ui->Line4, m_ui->Line5,
                         m_ui->Line6, m_ui->Line7, m_ui->Line8})
        line->setPalette(black);

    for (std::size_t i = 0; i < m_surfaces.size(); ++i) {
        const QRect place = SurfacePlaces[i];
        auto* surface = new SurfaceWidget(place.width(), place.height(), client);
        surface->setObjectName(QString::fromLatin1(SurfaceNames[i]));
        surface->move(place.topLeft());
        // Key preview: the window sees each key before the surface that has the focus.
        surface->installEventFilter(this);
        m_surfaces[i] = surface;
    }
    for (std::size_t i = 1; i < m_surfaces.size(); ++i)
        setTabOrder(m_surfaces[i - 1], m_surfaces[i]);
    GameArea(1)->setFocus();

    m_labels = {m_ui->LabNext1,     m_ui->LabScore1,   m_ui->LabShowScore1, m_ui->Labline1,
                m_ui->LabShowLine1, m_ui->LabNext2,    m_ui->LabScore2,     m_ui->LabShowScore2,
                m_ui->LabLine2,     m_ui->LabShowLine2};
    for (QLabel* label : m_labels)
        label->hide();

    // The window is as big as its client area plus the menu bar, and no bigger; it takes
    // that size at once, since it is loaded hidden and centred by it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();

    DuoGameWindow& asGameWindow = *this;
    m_game = std::make_unique<DuoGame>(asGameWindow, DuoSurfaces{*GameArea(1), *NextArea(1)},
                                       DuoSurfaces{*GameArea(2), *NextArea(2)},
                                       random ? *random : *m_ownRandom);
    m_messageBox = [this](const QString& text) { MessageBox(this, text); };
    ConnectMenu();
    Load();
}

// Defined where Ui::Block2 is a complete type, which the unique_ptr needs in order to delete it.
Block2::~Block2() = default;

void Block2::Load() {
    CentreOnScreen(*this, size());
}

void Block2::StopBoth() {
    m_game->Timer1.SetEnabled(false);
    m_game->Timer2.SetEnabled(false);
}

void Block2::ConnectMenu() {
    connect(m_ui->start, &QAction::triggered, this, [this] { m_game->Start(); });
    connect(m_ui->option, &QAction::triggered, this, [this] {
        StopBoth();
        ShowFrmOption([this](int playerCount) {
            if (m_switchWindows)
                m_switchWindows(playerCount);
        });
    });
    connect(m_ui->GamePause, &QAction::triggered, this, [this] { StopBoth(); });
    connect(m_ui->exit, &QAction::triggered, this, [this] {
        StopBoth();
        QCoreApplication::exit(0);
    });
    // The help item of this window has never shown anything.
    connect(m_ui->about, &QAction::triggered, this, [this] {
        StopBoth();
        ShowFrmAbout();
    });
}

void Block2::SetSwitchWindows(std::function<void(int playerCount)> switchWindows) {
    m_switchWindows = std::move(switchWindows);
}

void Block2::SetMessageBox(std::function<void(const QString& text)> messageBox) {
    m_messageBox = std::move(messageBox);
}

QLabel* Block2::Label(DuoLabel label) const {
    return m_labels[static_cast<std::size_t>(label)];
}

void Block2::ShowLabel(DuoLabel label) {
    Label(label)->show();
}

void Block2::SetCaption(DuoLabel label, const QString& text) {
    Label(label)->setText(text);
}

void Block2::ShowMessage(const QString& text) {
    // An empty function given to SetMessageBox turns the message off.
    if (m_messageBox)
        m_messageBox(text);
}

bool Block2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        const int code = VirtualKey(*static_cast<QKeyEvent*>(event));
        m_game->KeyDown(code);
        return DuoGame::IsGameKey(code);
    }
    if (event->type() == QEvent::KeyRelease) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        const int code = VirtualKey(key);
        if (IsRealRelease(key))
            m_game->KeyUp(code);
        return DuoGame::IsGameKey(code);
    }
    return QMainWindow::eventFilter(watched, event);
}

void Block2::keyPressEvent(QKeyEvent* event) {
    // Keys sent to the window itself. A key a surface let through arrives here a second
    // time, but only the game's own keys do anything, and those the surfaces keep.
    m_game->KeyDown(VirtualKey(*event));
    QMainWindow::keyPressEvent(event);
}

void Block2::keyReleaseEvent(QKeyEvent* event) {
    if (IsRealRelease(*event))
        m_game->KeyUp(VirtualKey(*event));
    QMainWindow::keyReleaseEvent(event);
}

void Block2::closeEvent(QCloseEvent* event) {
    // Closing either game window ends the program at once, whatever the other holds.
    event->accept();
    StopBoth();
    QCoreApplication::exit(0);
}

void Block2::setVisible(bool visible) {
    if (visible && !isVisible())
        KeepOffTaskbar(*this);
    QMainWindow::setVisible(visible);
}
