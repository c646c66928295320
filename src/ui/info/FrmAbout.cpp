#include "ui/info/FrmAbout.h"

#include "windowing/Appearance.h"
#include "windowing/Forms.h"

#include "ui_FrmAbout.h"

FrmAbout::FrmAbout(QWidget* parent)
    : QWidget(parent, FixedWindowFlags()), m_ui(std::make_unique<Ui::FrmAbout>()) {
    m_ui->setupUi(this);
    // The font sizes have fractions, which a form file cannot hold: the lines take the
    // window's face, the title keeps its own face and style from the form.
    setFont(FormFont());
    QFont title = m_ui->Label1->font();
    title.setPointSizeF(25.8);
    m_ui->Label1->setFont(title);
    SetUpFixedWindow(*this);
}

FrmAbout::~FrmAbout() = default;

QWidget* ShowFrmAbout() {
    static QPointer<FrmAbout> window;
    return ShowOrRaise(window);
}
