#pragma once

class QWidget;

// Draws the captions of a form's frames (its group boxes) on the frame line, breaking the
// line, as the forms were drawn: the application's style puts them above the frame.
void DrawCaptionsOnFrameLine(QWidget& form);
