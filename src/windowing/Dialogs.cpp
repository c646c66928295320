/*
 * Shows the program's modal boxes for a message, a yes/no question and a line of text. Each
 * function builds its box on the stack and runs it with exec(), so the caller waits until the box
 * is closed and gets the answer as the return value. The captions are set over Qt's own before the
 * box is shown.
 */
#include "windowing/Dialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>

namespace {
// The buttons speak the game's language whatever translations are installed.
const QString OkText = QStringLiteral("确定");
const QString CancelText = QStringLiteral("取消");
const QString YesText = QStringLiteral("是");
const QString NoText = QStringLiteral("否");

// Keeps the arrow keys from moving the focus between a box's buttons.
class ArrowKeysStay : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the press before the button can act on it; Tab, Space and key
    // releases pass through.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        switch (static_cast<const QKeyEvent*>(event)->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            return true;
        default:
            return false;
        }
    }
};
} // namespace

void MessageBox(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok,
                    parent);
    box.button(QMessageBox::Ok)->setText(OkText);
    box.exec();
}

bool AskYesNo(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text,
                    QMessageBox::Yes | QMessageBox::No, parent);
    QAbstractButton* yes = box.button(QMessageBox::Yes);
    QAbstractButton* no = box.button(QMessageBox::No);
    yes->setText(YesText);
    no->setText(NoText);
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    ArrowKeysStay arrows;
    yes->installEventFilter(&arrows);
    no->installEventFilter(&arrows);
    box.exec();
    // Escape counts as a click on the escape button, so it gives false here.
    return box.clickedButton() == yes;
}

QString InputBox(QWidget* parent, const QString& prompt, const QString& title,
                 const QString& defaultText, const std::function<void(const QString&)>& edited,
                 const QString& spokenNote) {
    QString text = prompt;
    // "a\r\nb" becomes "a\nb"; a lone CR stays.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(text);
    dialog.setTextValue(defaultText);
    dialog.setAccessibleDescription(spokenNote);
    dialog.setOkButtonText(OkText);
    dialog.setCancelButtonText(CancelText);
    if (edited) {
        // The default text was set before the connection below exists, so its change signal
        // reaches nobody and edited must be called directly.
        edited(defaultText);
        QObject::connect(&dialog, &QInputDialog::textValueChanged, &dialog, edited);
    }
    // Accepting an empty field also gives an empty text, so isEmpty() cannot tell it from a
    // cancel.
    if (dialog.exec() != QDialog::Accepted)
        return QString();
    return dialog.textValue();
}
