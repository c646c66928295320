#pragma once

#include "scores/HighScores.h"

#include <QWidget>

#include <array>
#include <memory>

class QLabel;

namespace Ui {
class FrmPhb;
}

// The ranking window: the five places of record.sav as a ruled table, and a button that
// blanks them. It reads the file when it is created and is destroyed when it is closed.
class FrmPhb : public QWidget {
    Q_OBJECT

public:
    explicit FrmPhb(QWidget* parent = nullptr);
    ~FrmPhb() override;

private:
    void Load();
    void ShowTable();
    void ShowRow(int row, const PhbRecord& record);
    void CmdClearClick();

    std::unique_ptr<Ui::FrmPhb> m_ui;
    std::array<QLabel*, PlaceCount> m_labName{};
    std::array<QLabel*, PlaceCount> m_labScore{};
    std::array<QLabel*, PlaceCount> m_labLine{};
    std::array<QLabel*, PlaceCount> m_labDate{};
};

// Shows the ranking window without blocking; when it is already open it only comes to the
// front, without reading the file again. The window is destroyed when it is closed.
QWidget* ShowFrmPhb();
