// The baseline of a bare Qt window with a menu bar and nothing else, for start-up and memory;
// given a fall interval in milliseconds, F5 also starts a precise timer that repaints one
// cell at that interval, F8 stops and restarts it, and leaving the window stops it, as the
// game's fall does. Its captions are Chinese like the game's, so both load a CJK font: that
// font costs a Chinese window some 10 ms that no game with this interface can avoid.
#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTimer>

namespace {
class BareWindow : public QMainWindow {
public:
    explicit BareWindow(int interval) {
        m_fall.setTimerType(Qt::PreciseTimer);
        m_fall.setInterval(interval);
        connect(&m_fall, &QTimer::timeout, this, [this] {
            m_row = (m_row + 1) % 20;
            update(100, 60 + 20 * m_row - 20, 20, 40);
        });
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (m_fall.interval() <= 0)
            return;
        if (event->key() == Qt::Key_F5)
            m_fall.start();
        else if (event->key() == Qt::Key_F8 && m_fall.isActive())
            m_fall.stop();
        else if (event->key() == Qt::Key_F8)
            m_fall.start();
    }
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::ActivationChange && !isActiveWindow())
            m_fall.stop();
        QMainWindow::changeEvent(event);
    }
    void paintEvent(QPaintEvent* event) override {
        if (m_fall.interval() <= 0) {
            QMainWindow::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.fillRect(100, 60 + 20 * m_row, 20, 20, Qt::blue);
    }

private:
    QTimer m_fall;
    int m_row = 0;
};
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    BareWindow window(argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 0);
    window.setWindowTitle(QStringLiteral("基准窗口"));
    window.menuBar()->addMenu(QStringLiteral("游戏(&G)"))->addAction(QStringLiteral("开始"));
    window.menuBar()->addMenu(QStringLiteral("帮助(&H)"))->addAction(QStringLiteral("关于..."));
    window.resize(356, 453);
    window.show();
    return app.exec();
}
