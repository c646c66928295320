#pragma once

#include "platform/Sound.h"

#include <QApplication>
#include <QString>
#include <QWidget>

// A sound player for window tests: the cues are not what they test.
class SilentSound : public SoundPlayer {
public:
    void Play(const QString&, SoundMode) override {}
};

// The shown top-level window with this title, or nullptr.
inline QWidget* ShownWindow(const QString& title) {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->windowTitle() == title)
            return widget;
    return nullptr;
}
