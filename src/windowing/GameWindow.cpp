#include "windowing/GameWindow.h"

#include "windowing/Forms.h"
#include "windowing/HeldKeys.h"
#include "windowing/SurfaceWidget.h"
#include "windowing/VirtualKey.h"
#include "windowing/X11WindowManager.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QMenu>
#include <QPointer>

#include <algorithm>

namespace {

// Pauses every game when a modal box is about to show: keys go to the box while it is open,
// so a game beneath it would run on unplayed, and could end in a name prompt or a save under
// a question that is still waiting for its answer.
class ModalBoxWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            const auto& widget = static_cast<const QWidget&>(*watched);
            if (widget.isWindow() && widget.isModal())
                GameWindow::PauseEveryGame();
        }
        return false;
    }
};

// Installed once for all game windows.
void PauseWhenThePlayerCannotPlay() {
    static QPointer<QObject> installed;
    if (installed || !qApp)
        return;
    auto* watch = new ModalBoxWatch(qApp);
    qApp->installEventFilter(watch);
    // The application turns inactive only when the focus has left all its windows: a move
    // from one of its windows to another (a dialog opening or closing, a click into the
    // ranking window) keeps it active, since the window system waits a moment for the focus
    // to arrive in the new window before it calls the application inactive.
    QObject::connect(qApp, &QGuiApplication::applicationStateChanged, watch,
                     [](Qt::ApplicationState state) {
                         if (state != Qt::ApplicationActive)
                             GameWindow::PauseEveryGame();
                     });
    installed = watch;
}

} // namespace

GameWindow::GameWindow(QWidget* parent) : QMainWindow(parent, CloseBoxWindowFlags()) {
    // A key held in play must not act in the windows that a game over or a command opens.
    IgnoreKeysHeldFromElsewhere();
    PauseWhenThePlayerCannotPlay();
}

void GameWindow::PauseEveryGame() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<GameWindow*>(widget))
            window->StopTimers();
}

void GameWindow::SetUpClientArea(QMenu* game, QMenu* help) {
    // The menu items carry the names of the menus they open.
    game->menuAction()->setObjectName(game->objectName());
    help->menuAction()->setObjectName(help->objectName());

    QWidget* client = centralWidget();
    QPalette white = client->palette();
    white.setColor(QPalette::Window, Qt::white);
    client->setPalette(white);

    // The window is as big as its client area plus the menu bar, and no bigger.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

SurfaceWidget* GameWindow::AddSurface(const char* name, const QRect& place, Releases releases) {
    auto* surface = new SurfaceWidget(place.width(), place.height(), centralWidget());
    surface->setObjectName(QString::fromLatin1(name));
    surface->move(place.topLeft());
    if (m_surfaces.empty())
        surface->setFocus();
    else
        setTabOrder(m_surfaces.back(), surface);
    // The window sees the surface's releases first, to pass them on or keep them.
    surface->installEventFilter(this);
    m_surfaces.push_back(surface);
    if (releases == Releases::Passed)
        m_releasing.push_back(surface);
    return surface;
}

void GameWindow::SetSwitchWindows(std::function<void(int playerCount)> switchWindows) {
    m_switchWindows = std::move(switchWindows);
}

void GameWindow::SetSettingsStored(std::function<void()> settingsStored) {
    m_settingsStored = std::move(settingsStored);
}

void GameWindow::SettingsStored() {
    if (m_settingsStored)
        m_settingsStored();
}

void GameWindow::SwitchWindows(int playerCount) {
    if (m_switchWindows)
        m_switchWindows(playerCount);
}

void GameWindow::StopThen(QAction* command, std::function<void()> action) {
    connect(command, &QAction::triggered, this, [this, action = std::move(action)] {
        StopTimers();
        if (action)
            action();
    });
}

bool GameWindow::eventFilter(QObject* watched, QEvent* event) {
    // A surface handles no key, so every press goes on to the window, which offers it to
    // the game once. A release stops at the surface: it reaches the game only from the
    // surfaces whose form passes releases on.
    const auto surface = std::find(m_surfaces.begin(), m_surfaces.end(), watched);
    if (event->type() == QEvent::KeyRelease && surface != m_surfaces.end()) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        const bool releasing =
            std::find(m_releasing.begin(), m_releasing.end(), *surface) != m_releasing.end();
        // An auto-repeat's release is no release.
        if (releasing && IsRealRelease(key))
            KeyUp(VirtualKey(key));
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void GameWindow::keyPressEvent(QKeyEvent* event) {
    if (KeyDown(VirtualKey(*event)))
        event->accept();
    else
        QMainWindow::keyPressEvent(event);
}

void GameWindow::keyReleaseEvent(QKeyEvent* event) {
    // Only releases sent to the window itself arrive here.
    if (m_windowReleases == Releases::Passed && IsRealRelease(*event) && KeyUp(VirtualKey(*event)))
        event->accept();
    else
        QMainWindow::keyReleaseEvent(event);
}

void GameWindow::closeEvent(QCloseEvent* event) {
    // Closing either game window ends the program at once, hidden windows and all.
    event->accept();
    StopTimers();
    QCoreApplication::exit(0);
}

void GameWindow::setVisible(bool visible) {
    if (visible && !isVisible())
        KeepOffTaskbar(*this);
    QMainWindow::setVisible(visible);
}
