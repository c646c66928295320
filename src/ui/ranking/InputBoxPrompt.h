#pragma once

#include "scores/HighScores.h"

class QWidget;

// The name prompt of the game: the modal input box over parent.
NamePrompt InputBoxPrompt(QWidget* parent);
