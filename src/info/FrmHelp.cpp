#include "info/FrmHelp.h"

#include "core/GameFiles.h"
#include "files/Gbk.h"
#include "files/TextFile.h"
#include "windowing/Appearance.h"
#include "windowing/Forms.h"

#include "ui_FrmHelp.h"

#include <QApplication>
#include <QFile>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

namespace {

// The text box's blue text comes from a palette of its own, which its scroll bars inherit.
// The style keeps its drawings of scroll bars in the process-wide pixmap cache, keyed by the
// palette's identity, and every new window has a new palette: each help window opened would
// leave its scroll bar pictures behind. Scroll bars use no text colour, so they are drawn
// with the game's one palette, whose pictures every help window shares.
class SharedScrollBarStyle : public QProxyStyle {
public:
    SharedScrollBarStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        if (control == CC_ScrollBar) {
            if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
                QStyleOptionSlider shared = *bar;
                shared.palette = GamePalette();
                QProxyStyle::drawComplexControl(control, &shared, painter, widget);
                return;
            }
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
};

QStyle* ScrollBarStyle() {
    // One for the program, drawing as the application's style does, gone with the application.
    static QPointer<QStyle> style;
    if (!style) {
        style = new SharedScrollBarStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

FrmHelp::FrmHelp(QWidget* parent)
    : QWidget(parent, FixedWindowFlags()), m_ui(std::make_unique<Ui::FrmHelp>()) {
    m_ui->setupUi(this);
    m_ui->Text1->setFont(FormFont());
    m_ui->Text1->verticalScrollBar()->setStyle(ScrollBarStyle());
    m_ui->Text1->horizontalScrollBar()->setStyle(ScrollBarStyle());
    Load();
}

FrmHelp::~FrmHelp() = default;

void FrmHelp::Load() {
    SetUpFixedWindow(*this);
    // A missing or unreadable file reads as no lines, so the box stays empty. The installed
    // game reads its own copy when the game folder has none.
    TextFile file;
    file.Open(QFile::decodeName(GameFiles::DataFilePath(GameFiles::Help).c_str()));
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
