#pragma once

#include <QWidget>

// The two-player window. Loaded hidden at start-up and centred on the screen; the options
// dialog shows it in place of the single-player window.
class Block2 : public QWidget {
    Q_OBJECT
public:
    explicit Block2(QWidget* parent = nullptr);

    static constexpr int ClientWidth = 704;
    static constexpr int ClientHeight = 453;

protected:
    void closeEvent(QCloseEvent* event) override;
};
