#include "info/FrmHelp.h"

#include "info/InfoWindow.h"
#include "platform/Gbk.h"
#include "platform/TextFile.h"

#include "ui_FrmHelp.h"

FrmHelp::FrmHelp(QWidget* parent)
    : QWidget(parent, InfoWindowFlags()), m_ui(std::make_unique<Ui::FrmHelp>()) {
    m_ui->setupUi(this);
    // The box's font size has a fraction, which a form file cannot hold.
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.8);
    m_ui->Text1->setFont(font);
    Load();
}

FrmHelp::~FrmHelp() = default;

void FrmHelp::Load() {
    SetUpInfoWindow(this);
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
