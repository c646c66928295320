#include "input/PadKeys.h"

#include <Qt>

#include <algorithm>
#include <array>
#include <cstdio>

using std::chrono::milliseconds;

namespace {

bool Repeats(PadControl control) {
    // A held direction repeats as a held key does, so an item slides across the field and a
    // fast drop outlasts a lock; a held button acts once.
    return control == PadControl::Left || control == PadControl::Right ||
           control == PadControl::Down;
}

// A player's keys for the directions and the turn (both turn buttons turn).
struct PlayerKeys {
    int left;
    int right;
    int down;
    int turn;
};
constexpr PlayerKeys OnePlayerKeys{Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Space};
constexpr std::array<PlayerKeys, 2> TwoPlayerKeys{{
    {Qt::Key_V, Qt::Key_N, Qt::Key_B, Qt::Key_Q},
    {Qt::Key_Left, Qt::Key_Right, Qt::Key_Down, Qt::Key_Return},
}};

} // namespace

PadKeys::PadKeys(KeyTarget& target, KeyRepeat repeat, Clock clock)
    : m_target(target), m_repeat(repeat), m_clock(std::move(clock)),
      m_ignoredReport([](const std::string& line) { std::fputs(line.c_str(), stderr); }) {}

int PadKeys::KeyFor(KeyTarget::Window window, int player, PadControl control) {
    using Window = KeyTarget::Window;
    if (window == Window::Other)
        return control == PadControl::South || control == PadControl::Start ? KeyTarget::Accept : 0;
    if (control == PadControl::Start)
        return Qt::Key_F5;
    if (control == PadControl::Back)
        return Qt::Key_F8;
    const PlayerKeys* keys = nullptr;
    if (window == Window::OnePlayer)
        keys = &OnePlayerKeys;
    else if (window == Window::TwoPlayers && player >= 0 &&
             static_cast<std::size_t>(player) < TwoPlayerKeys.size())
        keys = &TwoPlayerKeys[static_cast<std::size_t>(player)];
    if (keys == nullptr)
        return 0;
    switch (control) {
    case PadControl::Left:
        return keys->left;
    case PadControl::Right:
        return keys->right;
    case PadControl::Down:
        return keys->down;
    case PadControl::South:
    case PadControl::East:
        return keys->turn;
    default:
        return 0;
    }
}

std::uint32_t PadKeys::Source(int pad, PadControl control) {
    // Far above the key numbers of every keyboard driver.
    return 0x50000000U | ((static_cast<std::uint32_t>(pad) & 0xffffffU) << 3U) |
           static_cast<std::uint32_t>(control);
}

void PadKeys::PadAdded(int pad) {
    if (PlayerOf(pad) >= 0)
        return;
    const auto free = std::find(m_players.begin(), m_players.end(), -1);
    if (free != m_players.end())
        *free = pad;
    else
        m_players.push_back(pad);
}

void PadKeys::PadRemoved(int pad) {
    const int player = PlayerOf(pad);
    if (player < 0)
        return;
    m_players[static_cast<std::size_t>(player)] = -1;
    while (!m_players.empty() && m_players.back() == -1)
        m_players.pop_back();
    // Everything it held is let go: a fast drop ends. (A key sent can run a window's loop,
    // which may take other pad events: the list is settled first.)
    std::vector<Held> released;
    for (const Held& held : m_held)
        if (held.pad == pad)
            released.push_back(held);
    std::erase_if(m_held, [pad](const Held& held) { return held.pad == pad; });
    for (const Held& held : released)
        Release(held);
    // A player whose pad is gone has stopped playing: the game pauses, as F8 pauses it.
    const KeyTarget::Window window = m_target.ActiveWindow();
    if (window == KeyTarget::Window::OnePlayer || window == KeyTarget::Window::TwoPlayers) {
        const std::uint32_t source = Source(pad, PadControl::Back);
        m_target.SendKey(Qt::Key_F8, true, false, source);
        m_target.SendKey(Qt::Key_F8, false, false, source);
    }
}

void PadKeys::PadMoved(int pad, PadControl control, bool held) {
    const int player = PlayerOf(pad);
    if (player < 0)
        return;
    const auto found = std::find_if(m_held.begin(), m_held.end(), [&](const Held& each) {
        return each.pad == pad && each.control == control;
    });
    if (!held) {
        if (found != m_held.end()) {
            const Held released = *found;
            m_held.erase(found);
            Release(released);
        }
        return;
    }
    if (found != m_held.end())
        return;
    Held press;
    press.pad = pad;
    press.control = control;
    const KeyTarget::Window window = m_target.ActiveWindow();
    if (window != KeyTarget::Window::None)
        press.key = KeyFor(window, player, control);
    if (press.key != 0 && Repeats(control))
        press.nextRepeat = m_clock() + m_repeat.Delay;
    m_held.push_back(press);
    if (press.key != 0)
        m_target.SendKey(press.key, true, false, Source(pad, control));
}

void PadKeys::Release(const Held& held) {
    if (held.key != 0)
        m_target.SendKey(held.key, false, false, Source(held.pad, held.control));
}

void PadKeys::Repeat() {
    const milliseconds now = m_clock();
    // Sending a key can open a window whose loop takes the next pad events, so each repeat
    // is looked up afresh.
    for (std::size_t i = 0; i < m_held.size(); ++i) {
        if (!m_held[i].nextRepeat || *m_held[i].nextRepeat > now)
            continue;
        // A late timer does not make up for the repeats it missed, as no keyboard does.
        m_held[i].nextRepeat =
            std::max(*m_held[i].nextRepeat + m_repeat.Interval, now + milliseconds(1));
        const Held held = m_held[i];
        if (m_target.ActiveWindow() != KeyTarget::Window::None)
            m_target.SendKey(held.key, true, true, Source(held.pad, held.control));
    }
}

std::optional<milliseconds> PadKeys::NextRepeat() const {
    std::optional<milliseconds> next;
    for (const Held& held : m_held)
        if (held.nextRepeat && (!next || *held.nextRepeat < *next))
            next = held.nextRepeat;
    return next;
}

int PadKeys::PlayerOf(int pad) const {
    const auto found = std::find(m_players.begin(), m_players.end(), pad);
    return found == m_players.end() ? -1 : static_cast<int>(found - m_players.begin());
}

void PadKeys::PadIgnored(const std::string& name, const std::string& guid) {
    m_ignoredReport(IgnoredPadLine(name, guid));
}

void PadKeys::SetIgnoredReport(std::function<void(const std::string& line)> report) {
    m_ignoredReport = std::move(report);
}
