#pragma once

#include <QWidget>

#include <memory>

namespace Ui {
class FrmAbout;
}

// The About window: six fixed lines about the studio and the author.
class FrmAbout : public QWidget {
    Q_OBJECT

public:
    explicit FrmAbout(QWidget* parent = nullptr);
    ~FrmAbout() override;

private:
    std::unique_ptr<Ui::FrmAbout> m_ui;
};

// Shows the About window without blocking; when it is already open it only comes to the
// front. The window is destroyed when it is closed.
QWidget* ShowFrmAbout();
