#include "windowing/Forms.h"

#include "windowing/Accessibility.h"
#include "windowing/Appearance.h"

#include <QGroupBox>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionGroupBox>

Qt::WindowFlags CloseBoxWindowFlags() {
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

Qt::WindowFlags FixedWindowFlags() {
    return CloseBoxWindowFlags() | Qt::MSWindowsFixedSizeDialogHint;
}

void SetUpFixedWindow(QWidget& window) {
    // Enter presses the focused button, as Space does and as in every dialog of the desktop;
    // Qt does so by itself only in a dialog, which the forms are not.
    for (QPushButton* button : window.findChildren<QPushButton*>())
        button->setAutoDefault(true);
    UseGamePalette(window);
    SpeakAsDialog(window);
    window.setAttribute(Qt::WA_DeleteOnClose);
    window.setFixedSize(window.size());
    CentreOnScreen(window, window.frameGeometry().size());
}

namespace {
constexpr int CaptionIndent = 8;

// The application's style with one change: a titled frame is an etched line that runs
// through the middle of its caption, and is broken where the caption stands.
class FrameStyle : public QProxyStyle {
public:
    // The caption stands a little in from the frame's left edge, so that the corner shows.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        if (control == CC_GroupBox && part == SC_GroupBoxLabel)
            rect.moveLeft(option->rect.left() + CaptionIndent);
        return rect;
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
        if (control != CC_GroupBox || !box || box->text.isEmpty() ||
            (box->subControls & SC_GroupBoxCheckBox)) {
            QProxyStyle::drawComplexControl(control, option, painter, widget);
            return;
        }
        const QRect caption = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
        QRect frame = option->rect;
        frame.setTop(caption.center().y());

        painter->save();
        QRegion around(option->rect);
        around -= caption.adjusted(-2, 0, 2, 0);
        painter->setClipRegion(around);
        // Etched: a dark line with a light one beside it, one pixel in.
        painter->setPen(option->palette.color(QPalette::Mid));
        painter->drawRect(frame.adjusted(0, 0, -2, -2));
        painter->setPen(option->palette.color(QPalette::Light));
        painter->drawRect(frame.adjusted(1, 1, -1, -1));
        painter->restore();

        drawItemText(painter, caption, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
                     option->palette, option->state & State_Enabled, box->text,
                     QPalette::WindowText);
    }
};
} // namespace

void DrawCaptionsOnFrameLine(QWidget& form) {
    // One style for every frame of the form, owned by the form.
    auto* style = new FrameStyle;
    style->setParent(&form);
    for (QGroupBox* frame : form.findChildren<QGroupBox*>())
        frame->setStyle(style);
}
