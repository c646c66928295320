#pragma once

// A playfield's fall timer as the game rules drive it. Enabling it, or giving it a new
// interval, starts a full new period; a disabled timer and an interval of 0 or less never
// tick.
class FallTimer {
public:
    virtual ~FallTimer() = default;
    virtual void SetInterval(int milliseconds) = 0;
    virtual void SetEnabled(bool enabled) = 0;
};
