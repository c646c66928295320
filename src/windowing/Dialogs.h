#pragma once

#include <QString>

class QWidget;

// A modal message box with one OK button and the program's own title.
void MessageBox(QWidget* parent, const QString& text);

// A modal text-input box; the prompt may hold CR LF line breaks. Returns the text
// entered, or "" when cancelled.
QString InputBox(QWidget* parent, const QString& prompt, const QString& title,
                 const QString& defaultText);
