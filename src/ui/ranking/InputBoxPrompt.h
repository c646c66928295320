#pragma once

#include "scores/HighScores.h"

class QWidget;

// The name prompt of the game: the modal input box over parent. A screen reader says the
// spoken note with the prompt, when it takes the focus.
NamePrompt InputBoxPrompt(QWidget* parent, const QString& spokenNote = {});
