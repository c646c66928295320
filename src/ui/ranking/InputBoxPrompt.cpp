#include "ui/ranking/InputBoxPrompt.h"

#include "windowing/Dialogs.h"

NamePrompt InputBoxPrompt(QWidget* parent) {
    return [parent](const QString& prompt, const QString& title, const QString& defaultText) {
        return InputBox(parent, prompt, title, defaultText);
    };
}
