/*
 * Registers the families Qt tries, in order, when a named font is missing.
 */
#include "Fonts.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions() {
    // Both lists hold the same three families, so any one installed serves every name.
    const QStringList serif = {"Noto Serif CJK SC", "Noto Sans CJK SC", "WenQuanYi Zen Hei"};
    const QStringList sans = {"Noto Sans CJK SC", "WenQuanYi Zen Hei", "Noto Serif CJK SC"};
    QFont::insertSubstitutions(QStringLiteral("宋体"), serif);
    QFont::insertSubstitutions(QStringLiteral("黑体"), sans);
    QFont::insertSubstitutions(QStringLiteral("微软繁琥珀"), sans);
}
