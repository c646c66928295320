#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

// Counts the paint events of one widget: a key press has reached the screen when the count
// moves.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};
