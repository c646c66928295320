// The baseline for start-up and memory: a bare Qt window with a menu bar and nothing else.
// Its captions are Chinese like the game's, so both load a CJK font: that font costs a
// Chinese window some 10 ms that no game with this interface can avoid.
#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("基准窗口"));
    window.menuBar()->addMenu(QStringLiteral("游戏(&G)"))->addAction(QStringLiteral("开始"));
    window.menuBar()->addMenu(QStringLiteral("帮助(&H)"))->addAction(QStringLiteral("关于..."));
    window.resize(356, 453);
    window.show();
    return app.exec();
}
