#pragma once

#include "core/KeyRepeat.h"
#include "core/KeyTarget.h"
#include "input/SdlPads.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The pads as keys: which player each pad is, the key each control stands for in the active
// window, and the repeat of a held direction. Pads take the players in the order they come,
// each the first free one, and keep them while others come and go.
//
// | control          | one player | two players: player 1, player 2 | other windows |
// | D-pad, stick ←/→ | ← / →      | V / N, ← / →                    |               |
// | A, B             | Space      | Q, Enter                        | A: Accept     |
// | D-pad, stick ↓   | ↓          | B, ↓                            |               |
// | Start            | F5         | F5                              | Accept        |
// | Back             | F8         | F8                              |               |
class PadKeys : public PadListener {
public:
    using Clock = std::function<std::chrono::milliseconds()>;

    PadKeys(KeyTarget& target, KeyRepeat repeat, Clock clock);

    void PadAdded(int pad) override;
    void PadRemoved(int pad) override;
    void PadMoved(int pad, PadControl control, bool held) override;
    void PadIgnored(const std::string& name, const std::string& guid) override;

    // The player a pad is (0 for the first), or -1 for a pad not connected.
    int PlayerOf(int pad) const;
    // Sends the repeats due by now; the next one is due at NextRepeat, if any.
    void Repeat();
    std::optional<std::chrono::milliseconds> NextRepeat() const;
    // What to do with a joystick SDL has no mapping for; standard error unless told.
    void SetIgnoredReport(std::function<void(const std::string& line)> report);

    // The key a control stands for in a window, for a player; 0 for none.
    static int KeyFor(KeyTarget::Window window, int player, PadControl control);

private:
    struct Held {
        int pad = 0;
        PadControl control = PadControl::Left;
        int key = 0; // sent as pressed; 0 when it went nowhere
        std::optional<std::chrono::milliseconds> nextRepeat;
    };

    void Release(const Held& held);
    static std::uint32_t Source(int pad, PadControl control);

    KeyTarget& m_target;
    KeyRepeat m_repeat;
    Clock m_clock;
    std::vector<int> m_players; // the pad of each player, -1 for a free player
    std::vector<Held> m_held;
    std::function<void(const std::string&)> m_ignoredReport;
};
