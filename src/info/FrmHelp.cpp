#include "info/FrmHelp.h"

#include "platform/Fonts.h"
#include "platform/Forms.h"
#include "platform/Gbk.h"
#include "platform/TextFile.h"

#include "ui_FrmHelp.h"

FrmHelp::FrmHelp(QWidget* parent)
    : QWidget(parent, FixedWindowFlags()), m_ui(std::make_unique<Ui::FrmHelp>()) {
    m_ui->setupUi(this);
    m_ui->Text1->setFont(FormFont());
    Load();
}

FrmHelp::~FrmHelp() = default;

void FrmHelp::Load() {
    SetUpFixedWindow(*this);
    // A missing or unreadable file reads as no lines, so the box stays empty.
    TextFile file;
    file.Open(QStringLiteral("help.txt"));
    QString text;
    while (!file.AtEnd()) {
        text += DecodeGbk(file.ReadLine());
        text += QStringLiteral("\r\n");
    }
    m_ui->Text1->setPlainText(text);
    file.Close();
}

QWidget* ShowFrmHelp() {
    static QPointer<FrmHelp> window;
    return ShowOrRaise(window);
}
