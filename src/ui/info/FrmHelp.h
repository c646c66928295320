#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class FrmHelp;
}

// The help window: the text of help.txt from the working directory (for the installed game,
// its installed copy when the game folder has none) in a read-only, scrolling text box. The
// file is read when the window is created.
class FrmHelp : public QWidget {
    Q_OBJECT

public:
    explicit FrmHelp(QWidget* parent = nullptr);
    ~FrmHelp() override;

private:
    void Load();

    std::unique_ptr<Ui::FrmHelp> m_ui;
};

// Shows the help window without blocking; when it is already open it only comes to the
// front, without reading help.txt again. The window is destroyed when it is closed.
QWidget* ShowFrmHelp();
