#include "windowing/Appearance.h"

#include <QApplication>
#include <QDirIterator>
#include <QFont>
#include <QStringList>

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
