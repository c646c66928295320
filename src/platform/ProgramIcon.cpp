#include "platform/ProgramIcon.h"

#include <QDirIterator>

QIcon ProgramIcon() {
    // The bitmaps are rendered from one drawing at build time and built into the program,
    // so the icon needs neither an installed file nor an SVG reader.
    QIcon icon;
    QDirIterator bitmaps(QStringLiteral(":/icons"), {QStringLiteral("pelmora-*.png")});
    while (bitmaps.hasNext())
        icon.addFile(bitmaps.next());
    return icon;
}
