#include "ui/options/FrmOption.h"

#include "ui_FrmOption.h"

#include "core/Palette.h"
#include "platform/GameTimer.h"
#include "settings/ModBlock.h"
#include "windowing/Accessibility.h"
#include "windowing/Appearance.h"
#include "windowing/Forms.h"
#include "windowing/SurfaceWidget.h"

#include <QPointer>

#include <utility>

namespace {
// The colour swatch, in pixels of the dialog.
constexpr QRect PicColorPlace{60, 190, 31, 21};

// Selects the entry whose text is the number; a number the list does not hold selects
// nothing, and the confirmation then leaves its setting alone.
void SelectNumber(QComboBox* list, int value) {
    list->setCurrentIndex(list->findText(QString::number(value)));
}

void FillNumbers(QComboBox* list, int last) {
    for (int n = 0; n <= last; ++n)
        list->addItem(QString::number(n));
}

// The number of the selected entry, if one is selected.
bool SelectedNumber(const QComboBox* list, int& value) {
    if (list->currentIndex() < 0)
        return false;
    bool ok = false;
    const int number = list->currentText().toInt(&ok);
    if (ok)
        value = number;
    return ok;
}
} // namespace

FrmOption::FrmOption(std::function<void(int playerCount)> switchWindows,
                     std::function<void()> settingsStored, QWidget* parent)
    : QWidget(parent, FixedWindowFlags()), m_ui(std::make_unique<Ui::FrmOption>()),
      m_switchWindows(std::move(switchWindows)), m_settingsStored(std::move(settingsStored)) {
    m_ui->setupUi(this);
    setFont(FormFont());
    DrawCaptionsOnFrameLine(*this);

    // A drawing surface needs its pixel size when it is made, so it is placed here.
    PicColor = new SurfaceWidget(PicColorPlace.width(), PicColorPlace.height(), this);
    PicColor->setObjectName(QStringLiteral("PicColor"));
    PicColor->move(PicColorPlace.topLeft());
    // A screen reader names each list, and the swatch, by the caption beside it.
    NameByCaption(*m_ui->CombSpeed, *m_ui->Label1);
    NameByCaption(*m_ui->CombStartLine, *m_ui->Label2);
    NameByCaption(*m_ui->CombColor, *m_ui->Label3);
    NameSurface(*PicColor, SpokenText(m_ui->Label3->text()));
    setTabOrder(m_ui->CombStartLine, PicColor);
    setTabOrder(PicColor, m_ui->CombColor);

    OpLine = {{1, m_ui->OpLine_1}, {2, m_ui->OpLine_2}, {3, m_ui->OpLine_3}, {4, m_ui->OpLine_4},
              {5, m_ui->OpLine_5}, {6, m_ui->OpLine_6}, {7, m_ui->OpLine_7}, {8, m_ui->OpLine_8}};
    OpScore = {{300, m_ui->OpScore_300},   {500, m_ui->OpScore_500},   {800, m_ui->OpScore_800},
               {1200, m_ui->OpScore_1200}, {1700, m_ui->OpScore_1700}, {2300, m_ui->OpScore_2300},
               {3000, m_ui->OpScore_3000}, {3800, m_ui->OpScore_3800}};

    ConnectButtons();
    Load();

    // The swatch follows the colour list while the dialog exists, first 300 ms from now.
    Timer1 = new GameTimer(300, this);
    Timer1->OnTick = [this] { Timer1Timer(); };
    Timer1->SetEnabled(true);
}

FrmOption::~FrmOption() = default;

void FrmOption::ConnectButtons() {
    // A button's action runs whenever it becomes selected, by a click, a key or the load.
    const auto onSelect = [this](QRadioButton* button, auto action) {
        connect(button, &QRadioButton::toggled, this, [this, action](bool checked) {
            if (checked) {
                action();
                SettingsStored();
            }
        });
    };
    onSelect(m_ui->OpPlayer1, [this] {
        SetPlayerState(1);
        ModBlock::PlayerCount = 1;
    });
    onSelect(m_ui->OpPlayer2, [this] {
        SetPlayerState(2);
        ModBlock::PlayerCount = 2;
    });
    onSelect(m_ui->OpStandLine, [] { ModBlock::AddLineBasis = ModBlock::StandLine; });
    onSelect(m_ui->OpStandScore, [] { ModBlock::AddLineBasis = ModBlock::StandScore; });
    for (const auto& [index, button] : OpLine)
        onSelect(button, [k = index] { ModBlock::AddLineLines = k; });
    for (const auto& [index, button] : OpScore)
        onSelect(button, [k = index] { ModBlock::AddLineScore = static_cast<std::int16_t>(k); });

    connect(m_ui->Cmd_Ok, &QPushButton::clicked, this, &FrmOption::CmdOkClick);
    // Cmd_Help has no action.
}

void FrmOption::Load() {
    SetUpFixedWindow(*this);
    if (const auto it = OpLine.find(ModBlock::AddLineLines); it != OpLine.end())
        it->second->setChecked(true);
    if (ModBlock::AddLineBasis == ModBlock::StandLine)
        m_ui->OpStandLine->setChecked(true);
    else
        m_ui->OpStandScore->setChecked(true);
    if (const auto it = OpScore.find(ModBlock::AddLineScore); it != OpScore.end())
        it->second->setChecked(true);
    if (ModBlock::PlayerCount == 1)
        m_ui->OpPlayer1->setChecked(true);
    else
        m_ui->OpPlayer2->setChecked(true);

    FillNumbers(m_ui->CombSpeed, 9);
    // The single-player game raises the speed beyond the list; the level reached is offered
    // as well, so that a confirmation keeps it.
    if (ModBlock::Speed > 9)
        m_ui->CombSpeed->addItem(QString::number(ModBlock::Speed));
    SelectNumber(m_ui->CombSpeed, ModBlock::Speed);
    FillNumbers(m_ui->CombStartLine, 12);
    SelectNumber(m_ui->CombStartLine, ModBlock::StartLine);
    FillNumbers(m_ui->CombColor, 14);
    SelectNumber(m_ui->CombColor, ModBlock::BlockColor);
}

void FrmOption::SetPlayerState(int playerCount) {
    // The attack rule matters to two players only, speed, level and colour to one.
    const bool two = playerCount == 2;
    for (QWidget* w :
         {static_cast<QWidget*>(m_ui->Frame2), static_cast<QWidget*>(m_ui->Frame3),
          static_cast<QWidget*>(m_ui->Frame4), static_cast<QWidget*>(m_ui->OpStandLine),
          static_cast<QWidget*>(m_ui->OpStandScore)})
        w->setEnabled(two);
    for (const auto& [index, button] : OpLine)
        button->setEnabled(two);
    for (const auto& [index, button] : OpScore)
        button->setEnabled(two);
    for (QWidget* w :
         {static_cast<QWidget*>(m_ui->Label1), static_cast<QWidget*>(m_ui->Label2),
          static_cast<QWidget*>(m_ui->Label3), static_cast<QWidget*>(PicColor),
          static_cast<QWidget*>(m_ui->CombSpeed), static_cast<QWidget*>(m_ui->CombStartLine),
          static_cast<QWidget*>(m_ui->CombColor)})
        w->setEnabled(!two);
}

void FrmOption::Timer1Timer() {
    int colour = 0;
    if (!SelectedNumber(m_ui->CombColor, colour))
        return;
    PicColor->FillRect(0, 0, PicColor->Width(), PicColor->Height(), PaletteColor(colour));
}

void FrmOption::CmdOkClick() {
    int value = 0;
    if (SelectedNumber(m_ui->CombSpeed, value))
        ModBlock::Speed = value;
    if (SelectedNumber(m_ui->CombStartLine, value))
        ModBlock::StartLine = static_cast<std::int16_t>(value);
    if (SelectedNumber(m_ui->CombColor, value))
        ModBlock::BlockColor = static_cast<std::int16_t>(value);
    SettingsStored();

    // The dialog goes first; the windows are switched after it.
    const std::function<void(int)> switchWindows = m_switchWindows;
    const int playerCount = ModBlock::PlayerCount;
    close();
    if (switchWindows)
        switchWindows(playerCount);
}

void FrmOption::SettingsStored() {
    if (m_settingsStored)
        m_settingsStored();
}

QWidget* ShowFrmOption(std::function<void(int playerCount)> switchWindows,
                       std::function<void()> settingsStored) {
    static QPointer<FrmOption> window;
    return ShowOrRaise(window, std::move(switchWindows), std::move(settingsStored));
}
