#include "ui/ranking/InputBoxPrompt.h"

#include "ui/ranking/ResultEntry.h"
#include "windowing/Dialogs.h"

NamePrompt InputBoxPrompt(QWidget* parent, const QString& spokenNote) {
    return [parent, spokenNote](const QString& prompt, const QString& title,
                                const QString& defaultText) {
        // The name as it is typed, for a session that ends while the box is open.
        NamePromptOpened(defaultText);
        const QString name = InputBox(parent, prompt, title, defaultText, NameTyped, spokenNote);
        NamePromptClosed();
        return name;
    };
}
