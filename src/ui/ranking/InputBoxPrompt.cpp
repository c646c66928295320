#include "ui/ranking/InputBoxPrompt.h"

#include "windowing/Dialogs.h"

NamePrompt InputBoxPrompt(QWidget* parent, const QString& spokenNote) {
    return [parent, spokenNote](const QString& prompt, const QString& title,
                                const QString& defaultText) {
        return InputBox(parent, prompt, title, defaultText, spokenNote);
    };
}
