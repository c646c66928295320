#pragma once

#include <QList>
#include <QString>

class QLabel;
class QWidget;

// What a screen reader hears of the game's windows (Qt's accessibility, AT-SPI on Linux).
// The screen keeps every caption as it stands; only what is spoken changes.

// A caption as it is spoken: the spaces that spread Chinese characters apart on the screen,
// a trailing colon and the access key's "&" left out ("确 定" is "确定", "得分:" is "得分").
QString SpokenText(const QString& caption);

// Names a control by its caption, as a screen reader reads a list or a swatch beside it. A
// drop-down list keeps its current entry as its value.
void NameByCaption(QWidget& control, QLabel& caption);

// Shows a counter's number and names it with its caption ("得分 300"); the new name, and the
// number as the counter's value, are what a screen reader follows.
void ShowCounter(QLabel& counter, const QLabel& caption, const QString& number);

// Tells a screen reader something that happened in a window ("游戏结束，得分 300，行数 3"), as
// a notification that appears there without showing anything on the screen or taking the
// focus. An empty text withdraws the last one.
void Announce(QWidget& window, const QString& text);

// Names a drawing surface ("游戏区") and gives it the role of a picture, not of a filler.
void NameSurface(QWidget& surface, const QString& name);

// Gives one of the game's forms the role of a dialog, named by its title, and names each of
// its buttons and labels by its spoken caption.
void SpeakAsDialog(QWidget& form);

// Makes a grid of labels a table to a screen reader: one row a line of cells, one column
// under each header, each cell holding its text without the padding the screen shows. The
// labels move into one transparent container at the same places, so nothing on the screen
// changes; the container is made in the labels' parent.
void SpeakAsTable(const QString& name, const QList<QLabel*>& headers,
                  const QList<QList<QLabel*>>& rows);
