#include "windowing/Appearance.h"

#include <QApplication>
#include <QDirIterator>
#include <QFont>
#include <QPointer>
#include <QProxyStyle>
#include <QStringList>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <array>

void InstallFontSubstitutions() {
    const QStringList serif = {"Noto Serif CJK SC", "Noto Sans CJK SC", "WenQuanYi Zen Hei"};
    const QStringList sans = {"Noto Sans CJK SC", "WenQuanYi Zen Hei", "Noto Serif CJK SC"};
    QFont::insertSubstitutions(QStringLiteral("宋体"), serif);
    QFont::insertSubstitutions(QStringLiteral("黑体"), sans);
    QFont::insertSubstitutions(QStringLiteral("微软繁琥珀"), sans);

    // Menus and dialogs take the application's face: the same Song face as the windows, as
    // on the systems the game was made for. A face without Chinese would make every Chinese
    // glyph a fallback search, and a second face would be a second large font to load.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QFont font = QApplication::font();
    font.setFamilies(serif);
    QApplication::setFont(font);
}

QFont FormFont() {
    QFont font(QStringLiteral("宋体"));
    font.setPointSizeF(10.8);
    return font;
}

QIcon ProgramIcon() {
    // The bitmaps are rendered from one drawing at build time and built into the program,
    // so the icon needs neither an installed file nor an SVG reader.
    QIcon icon;
    QDirIterator bitmaps(QStringLiteral(":/icons"), {QStringLiteral("pelmora-*.png")});
    while (bitmaps.hasNext())
        icon.addFile(bitmaps.next());
    return icon;
}

namespace {

struct RoleColours {
    QPalette::ColorRole role;
    QRgb enabled; // active and inactive windows alike
    QRgb disabled;
};

// Qt's own light palette, the one every window of the game has on a desktop that sets none.
constexpr std::array<RoleColours, 20> GameColours{{
    {QPalette::WindowText, 0xff000000, 0xffbebebe},
    {QPalette::Button, 0xffefefef, 0xffefefef},
    {QPalette::Light, 0xffffffff, 0xffffffff},
    {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
    {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},
    {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
    {QPalette::Text, 0xff000000, 0xffbebebe},
    {QPalette::BrightText, 0xffffffff, 0xffffffff},
    {QPalette::ButtonText, 0xff000000, 0xffbebebe},
    {QPalette::Base, 0xffffffff, 0xffefefef},
    {QPalette::Window, 0xffefefef, 0xffefefef},
    {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
    {QPalette::Highlight, 0xff308cc6, 0xff919191},
    {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
    {QPalette::Link, 0xff0000ff, 0xff0000ff},
    {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
    {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
    {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
    {QPalette::ToolTipText, 0xff000000, 0xff000000},
    {QPalette::PlaceholderText, 0x80000000, 0x80000000},
}};

} // namespace

const QPalette& GamePalette() {
    static const QPalette palette = [] {
        QPalette colours;
        for (const RoleColours& c : GameColours) {
            const QColor enabled = QColor::fromRgba(c.enabled);
            colours.setColor(QPalette::Active, c.role, enabled);
            colours.setColor(QPalette::Inactive, c.role, enabled);
            colours.setColor(QPalette::Disabled, c.role, QColor::fromRgba(c.disabled));
        }
        return colours;
    }();
    return palette;
}

namespace {

// Every window given the game's palette holds a copy of its own, and the style keeps what it
// draws (buttons, lists, scroll bars) in the process-wide pixmap cache under the palette's
// identity: each form opened would leave its pictures behind. Whatever is drawn in exactly
// the game's colours is drawn with the one shared palette instead, whose pictures every
// window shares; anything with colours of its own is drawn as it is.
class SharedPaletteStyle : public QProxyStyle {
public:
    SharedPaletteStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        Shared(option, [&](const QStyleOption* o) {
            QProxyStyle::drawPrimitive(element, o, painter, widget);
        });
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        Shared(option, [&](const QStyleOption* o) {
            QProxyStyle::drawControl(element, o, painter, widget);
        });
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        Shared(option, [&](const QStyleOption* o) {
            QProxyStyle::drawComplexControl(control, static_cast<const QStyleOptionComplex*>(o),
                                            painter, widget);
        });
    }

private:
    template <class Draw> static void Shared(const QStyleOption* option, Draw draw) {
        const QPalette& shared = GamePalette();
        if (!option || option->palette.isCopyOf(shared) || option->palette != shared) {
            draw(option);
            return;
        }
        // The kinds whose drawings the style caches; anything else is drawn as it comes.
        switch (option->type) {
        case QStyleOption::SO_Button:
            return DrawCopy<QStyleOptionButton>(*option, draw);
        case QStyleOption::SO_ComboBox:
            return DrawCopy<QStyleOptionComboBox>(*option, draw);
        case QStyleOption::SO_Slider:
            return DrawCopy<QStyleOptionSlider>(*option, draw);
        case QStyleOption::SO_Frame:
            return DrawCopy<QStyleOptionFrame>(*option, draw);
        case QStyleOption::SO_Default:
            return DrawCopy<QStyleOption>(*option, draw);
        default:
            draw(option);
        }
    }

    // The option is copied by its own type, on the stack (options have no virtual
    // destructor), so that nothing of a button's or a list's option is lost; only the
    // palette changes, keeping the group the widget is drawn in.
    template <class Option, class Draw>
    static void DrawCopy(const QStyleOption& option, Draw draw) {
        const auto* typed = qstyleoption_cast<const Option*>(&option);
        if (!typed) {
            draw(&option);
            return;
        }
        Option copy = *typed;
        const QPalette::ColorGroup group = copy.palette.currentColorGroup();
        copy.palette = GamePalette();
        copy.palette.setCurrentColorGroup(group);
        draw(&copy);
    }
};

QStyle* SharedPaletteStyleForGame() {
    // One for the program, gone with the application.
    static QPointer<QStyle> style;
    if (!style) {
        style = new SharedPaletteStyle;
        style->setParent(qApp);
    }
    return style;
}

} // namespace

void UseGamePalette(QWidget& window) {
    window.setPalette(GamePalette());
    // Widgets with a style of their own (framed captions, the help text's scroll bars) keep it.
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* widget : widgets)
        if (!widget->testAttribute(Qt::WA_SetStyle))
            widget->setStyle(SharedPaletteStyleForGame());
}
