#pragma once

#include "core/KeyTarget.h"

#include <cstdint>

// Keys from a source other than the keyboard (a gamepad), handed to the program's active
// window as the window system hands it a typed key: a press that is the shortcut of one of
// the window's commands runs the command, any other key goes to the window and on to the
// widget with the focus, past the held-key guard. Nothing goes anywhere while another
// program is active.
class ActiveWindowKeys : public KeyTarget {
public:
    Window ActiveWindow() const override;
    void SendKey(int key, bool press, bool autoRepeat, std::uint32_t source) override;

private:
    unsigned long m_lastTime = 0;
};
