/*
 * Shows the stored ranking in a small fixed-size window and lets the player clear it. Rows come
 * from ReadPhbTable, pass through RowText and land in four label arrays that share the row as
 * index. Clearing writes blank records through RecordFile, then redraws the rows. ShowFrmPhb keeps
 * at most one such window and brings an open one to the front.
 */
#include "scores/FrmPhb.h"

#include "platform/WindowPlacement.h"
#include "ui_FrmPhb.h"

#include <QPointer>

#include <vector>

FrmPhb::FrmPhb(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_ui(std::make_unique<Ui::FrmPhb>()) {
    m_ui->setupUi(this);
    // Closing destroys the window, so it must live on the heap; ShowFrmPhb relies on this to see
    // that it has gone.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(size());
    // The form's font size has a fraction, which a form file cannot hold. Label1 keeps its
    // own font from the form.
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.8);
    setFont(font);

    m_labName = {m_ui->LabName_0, m_ui->LabName_1, m_ui->LabName_2, m_ui->LabName_3,
                 m_ui->LabName_4};
    m_labScore = {m_ui->LabScore_0, m_ui->LabScore_1, m_ui->LabScore_2, m_ui->LabScore_3,
                  m_ui->LabScore_4};
    m_labLine = {m_ui->LabLine_0, m_ui->LabLine_1, m_ui->LabLine_2, m_ui->LabLine_3,
                 m_ui->LabLine_4};
    m_labDate = {m_ui->LabDate_0, m_ui->LabDate_1, m_ui->LabDate_2, m_ui->LabDate_3,
                 m_ui->LabDate_4};

    connect(m_ui->CmdOK, &QPushButton::clicked, this, &QWidget::close);
    connect(m_ui->CmdClear, &QPushButton::clicked, this, &FrmPhb::CmdClearClick);
    Load();
}

// Defined here because unique_ptr needs the complete Ui::FrmPhb to delete it.
FrmPhb::~FrmPhb() = default;

void FrmPhb::Load() {
    CentreOnScreen(*this, frameGeometry().size());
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
    const PhbRecord blank = BlankPhbRecord();
    RecordFile file;
    // The result can go unchecked: after a failed or read-only open, WriteRecords returns false.
    file.Open(RecordFileName);
    // One blank per place, written from record 1, so records after number PlaceCount stay
    // untouched.
    const std::vector<RecordFile::Record> records(PlaceCount, EncodePhbRecord(blank));
    const bool cleared = file.WriteRecords(1, records);
    file.Close();
    if (!cleared) {
        // The rows show what the file really holds, not a clearing that did not happen.
        ShowTable();
        return;
    }
    for (int row = 0; row < PlaceCount; ++row)
        ShowRow(row, blank);
}

QWidget* ShowFrmPhb() {
    // QPointer turns null when the window is deleted, so a call after closing builds a new one.
    static QPointer<FrmPhb> window;
    if (!window) {
        window = new FrmPhb;
        window->show();
        return window;
    }
    BringToFront(*window);
    return window;
}
