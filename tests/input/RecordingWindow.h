/*
 * Records the keys sent to a window as readable text, in order of arrival, so that a test can
 * compare whole sequences.
 */
#pragma once

#include "core/KeyTarget.h"

#include <Qt>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

inline std::string KeyName(int key) {
    static const std::map<int, std::string> names{
        {Qt::Key_Left, "Left"},   {Qt::Key_Right, "Right"},  {Qt::Key_Down, "Down"},
        {Qt::Key_Space, "Space"}, {Qt::Key_Return, "Enter"}, {Qt::Key_V, "V"},
        {Qt::Key_N, "N"},         {Qt::Key_B, "B"},          {Qt::Key_Q, "Q"},
        {Qt::Key_F5, "F5"},       {Qt::Key_F8, "F8"},        {KeyTarget::Accept, "Accept"}};
    const auto name = names.find(key);
    // A key missing from the table still shows up by number: 65 gives "key 65".
    return name == names.end() ? "key " + std::to_string(key) : name->second;
}

// The active window as the test sets it, and the keys it is sent, as "press Left",
// "repeat Left" and "release Left".
class RecordingWindow : public KeyTarget {
public:
    Window window = Window::OnePlayer;
    std::vector<std::string> keys;
    // Grows with keys, but Take leaves it alone, so it covers every key sent so far.
    std::vector<std::uint32_t> sources;

    Window ActiveWindow() const override { return window; }
    void SendKey(int key, bool press, bool autoRepeat, std::uint32_t source) override {
        // autoRepeat matters only for a press.
        keys.push_back((press ? (autoRepeat ? "repeat " : "press ") : "release ") + KeyName(key));
        sources.push_back(source);
    }
    // Empties keys, so the next call returns only what came since.
    std::vector<std::string> Take() { return std::exchange(keys, {}); }
};

using Keys = std::vector<std::string>;
