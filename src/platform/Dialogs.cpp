/*
 * Shows modal message and input boxes; exec holds the caller until the user answers.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

void MessageBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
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
    // Cancelling gives a null QString, which isEmpty also reports as empty, so that test cannot
    // tell it from a blank answer.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}
