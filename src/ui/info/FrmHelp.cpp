#include "ui/info/FrmHelp.h"

#include "core/GameFiles.h"
#include "files/Gbk.h"
#include "files/TextFile.h"
#include "windowing/Appearance.h"
#include "windowing/Forms.h"

#include "ui_FrmHelp.h"

#include <QApplication>
#include <QByteArrayView>
#include <QFile>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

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

// The help window shows at most the start of help.txt, whatever its size: the first
// mebibyte, and of that no more than a text box takes in a blink. The box lays out every
// line as it is put in, and a line longer than the box is wide again and again: a file of a
// gigabyte, or a mebibyte of empty lines or of one endless line, would hold the game for
// seconds or minutes at F1. A help text has no line anywhere near these bounds.
constexpr qint64 HelpBytes = 1 << 20;
constexpr int HelpLines = 5000;
// A longer line goes on in the next line of the box, cut after a whole character.
constexpr qsizetype HelpLineBytes = 2048;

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
    // A missing or unreadable file reads as no lines, so the box stays empty; the installed
    // game reads its own copy when the game folder has none. The lines are
    // put together first and decoded once: a line end is never part of a character, so the
    // text decodes as its lines one by one would.
    TextFile file;
    file.Open(QFile::decodeName(GameFiles::DataFilePath(GameFiles::Help).c_str()), HelpBytes);
    QByteArray text;
    for (int lines = 0; !file.AtEnd() && lines < HelpLines;) {
        const QByteArray line = file.ReadLine();
        QByteArrayView rest(line);
        do {
            const qsizetype piece =
                rest.size() > HelpLineBytes
                    ? std::max<qsizetype>(1, GbkWholeCharacters(rest, HelpLineBytes))
                    : rest.size();
            text += rest.first(piece);
            text += "\r\n";
            rest = rest.sliced(piece);
            ++lines;
        } while (!rest.isEmpty() && lines < HelpLines);
    }
    file.Close();
    m_ui->Text1->setPlainText(DecodeGbk(text));
}

QWidget* ShowFrmHelp() {
    static QPointer<FrmHelp> window;
    return ShowOrRaise(window);
}
