#include "windowing/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {
// The buttons speak the game's language whatever translations are installed.
const QString OkText = QStringLiteral("确定");
const QString CancelText = QStringLiteral("取消");
} // namespace

void MessageBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.button(QMessageBox::Ok)->setText(OkText);
    box.exec();
}

QString InputBox(QWidget* parent, const QString& prompt, const QString& title,
                 const QString& defaultText) {
    QString text = prompt;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(text);
    dialog.setTextValue(defaultText);
    dialog.setOkButtonText(OkText);
    dialog.setCancelButtonText(CancelText);
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}
