#include "ui/ranking/FrmPhb.h"

#include "ui/ranking/LockWaitBox.h"
#include "ui_FrmPhb.h"
#include "windowing/Accessibility.h"
#include "windowing/Appearance.h"
#include "windowing/Dialogs.h"
#include "windowing/Forms.h"

FrmPhb::FrmPhb(QWidget* parent)
    : QWidget(parent, FixedWindowFlags()), m_ui(std::make_unique<Ui::FrmPhb>()) {
    m_ui->setupUi(this);
    // Label1 keeps its own font from the form.
    setFont(FormFont());

    m_labName = {m_ui->LabName_0, m_ui->LabName_1, m_ui->LabName_2, m_ui->LabName_3,
                 m_ui->LabName_4};
    m_labScore = {m_ui->LabScore_0, m_ui->LabScore_1, m_ui->LabScore_2, m_ui->LabScore_3,
                  m_ui->LabScore_4};
    m_labLine = {m_ui->LabLine_0, m_ui->LabLine_1, m_ui->LabLine_2, m_ui->LabLine_3,
                 m_ui->LabLine_4};
    m_labDate = {m_ui->LabDate_0, m_ui->LabDate_1, m_ui->LabDate_2, m_ui->LabDate_3,
                 m_ui->LabDate_4};

    // A screen reader reads the places as a table, a row a place, under the four headers.
    QList<QList<QLabel*>> places;
    for (int row = 0; row < PlaceCount; ++row)
        places.append({m_labName[row], m_labScore[row], m_labLine[row], m_labDate[row]});
    SpeakAsTable(SpokenText(m_ui->Label1->text()),
                 {m_ui->Label2, m_ui->Label4, m_ui->Label3, m_ui->Label5}, places);

    connect(m_ui->CmdOK, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui->CmdClear, &QPushButton::clicked, this, &FrmPhb::CmdClearClick);
    Load();
}

FrmPhb::~FrmPhb() = default;

void FrmPhb::Load() {
    SetUpFixedWindow(*this);
    ShowTable();
}

void FrmPhb::ShowTable() {
    const PhbTable table = ReadPhbTable();
    for (int row = 0; row < PlaceCount; ++row)
        ShowRow(row, table[row]);
}

void FrmPhb::ShowRow(int row, const PhbRecord& record) {
    const PhbRowText text = RowText(record);
    m_labName[row]->setText(text.Name);
    m_labScore[row]->setText(text.Score);
    m_labLine[row]->setText(text.Lines);
    m_labDate[row]->setText(text.Date);
}

void FrmPhb::CmdClearClick() {
    // Every stored result goes at once, so the player is asked first; keys pressed in play
    // must never get this far.
    if (!AskYesNo(this, ClearQuestionText()))
        return;
    if (const FileError error = ClearPhbTable(LockWaitBox(this, LockWaitFor::Clear));
        error != FileError::None) {
        // The rows show what the file really holds, not a clearing that did not happen.
        ShowTable();
        MessageBox(this, UnclearedTableText(error));
        return;
    }
    const PhbRecord blank = BlankPhbRecord();
    for (int row = 0; row < PlaceCount; ++row)
        ShowRow(row, blank);
}

QWidget* ShowFrmPhb() {
    static QPointer<FrmPhb> window;
    return ShowOrRaise(window);
}
