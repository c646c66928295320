#include "info/FrmAbout.h"

#include "info/InfoWindow.h"

#include "ui_FrmAbout.h"

FrmAbout::FrmAbout(QWidget* parent)
    : QWidget(parent, InfoWindowFlags()), m_ui(std::make_unique<Ui::FrmAbout>()) {
    m_ui->setupUi(this);
    // The font sizes have fractions, which a form file cannot hold: the lines take the
    // window's face, the title keeps its own face and style from the form.
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.8);
    setFont(font);
    QFont title = m_ui->Label1->font();
    title.setPointSizeF(25.8);
    m_ui->Label1->setFont(title);
    SetUpInfoWindow(this);
}

FrmAbout::~FrmAbout() = default;

QWidget* ShowFrmAbout() {
    static QPointer<FrmAbout> window;
    return ShowOrRaise(window);
}
