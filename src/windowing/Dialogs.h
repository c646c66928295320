#pragma once

#include <QString>

#include <functional>

class QWidget;

// A modal message box with one OK button and the program's own title.
void MessageBox(QWidget* parent, const QString& text);

// A modal question with the buttons 是 and 否 and the program's own title; true for 是. 否 is
// the default and has the focus, so that Space, Enter and Escape all answer 否. The arrow keys
// do not move between the buttons: keys pressed in play never reach 是, which only a click,
// or Tab and then Space, chooses.
bool AskYesNo(QWidget* parent, const QString& text);

// A modal text-input box; the prompt may hold CR LF line breaks. Returns the text
// entered, or "" when cancelled. edited, when given, hears the text as it is now: first the
// default text, then at every change. A screen reader says the spoken note, when there is
// one, as the description of the box.
QString InputBox(QWidget* parent, const QString& prompt, const QString& title,
                 const QString& defaultText, const std::function<void(const QString&)>& edited = {},
                 const QString& spokenNote = {});
