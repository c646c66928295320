#include "duo/DuoGame.h"

#include "core/RandomSource.h"
#include "engine/KeyCodes.h"

namespace {
// Every block of the two-player window is pure blue, whatever the colour setting holds.
constexpr Rgb DuoFill = MakeRgb(0, 0, 255);

// The view keeps the addresses of the surfaces, not of this by-value DuoSurfaces, so the surfaces
// themselves must outlive the playfield.
PlayfieldView ViewOf(DuoSurfaces surfaces) {
    return PlayfieldView{&surfaces.GameArea, &surfaces.NextArea, [] { return DuoFill; }};
}

// The keys of both players; B and Down are the fast drops.
constexpr KeyBinding KeyTable[] = {
    {.Key = KeyCode::Left, .Player = 2, .Move = &Playfield::MoveLeft},
    {.Key = KeyCode::Right, .Player = 2, .Move = &Playfield::MoveRight},
    {.Key = KeyCode::Down, .Player = 2},
    {.Key = KeyCode::Enter, .Player = 2, .Move = &Playfield::Rotate},
    {.Key = KeyCode::V, .Player = 1, .Move = &Playfield::MoveLeft},
    {.Key = KeyCode::N, .Player = 1, .Move = &Playfield::MoveRight},
    {.Key = KeyCode::B, .Player = 1},
    {.Key = KeyCode::Q, .Player = 1, .Move = &Playfield::Rotate},
};

int Opponent(int player) {
    return player == 1 ? 2 : 1;
}
} // namespace

DuoGame::DuoGame(DuoGameWindow& window, DuoSurfaces player1, DuoSurfaces player2,
                 RandomSource& random, DuoTimers timers)
    : m_window(window), m_random(random), m_timers(timers), m_field1(random, ViewOf(player1)),
      m_field2(random, ViewOf(player2)) {}

// InitData gives both fields the same interval, so player 1's field answers for both players.
int DuoGame::BaseInterval() const {
    if (!m_field1.IsSetUp())
        return DesignedInterval;
    return m_field1.BaseInterval;
}

void DuoGame::ShowHsFs(int player) {
    const Playfield& field = Field(player);
    m_window.CountersChanged(player, {.Score = field.Score, .LineCount = field.LineCount});
}

void DuoGame::Pause() {
    m_timers.Timer1.SetEnabled(false);
    m_timers.Timer2.SetEnabled(false);
}

void DuoGame::Start(const ModBlock::Settings& settings) {
    m_settings = settings;
    m_field1.InitData();
    m_field2.InitData();
    m_field1.DrawFrame();
    m_field2.DrawFrame();
    m_window.GameStarted();
    m_field1.DrawBack();
    m_field2.DrawBack();
    m_random.Reseed();
    // The draws interleave the players: both shapes, both states, then the same for the
    // next items.
    m_field1.ItemType = RandomIndex(m_random, ShapeCount);
    m_field2.ItemType = RandomIndex(m_random, ShapeCount);
    m_field1.ItemState = RandomIndex(m_random, StateCount);
    m_field2.ItemState = RandomIndex(m_random, StateCount);
    m_field1.NextItemType = RandomIndex(m_random, ShapeCount);
    m_field2.NextItemType = RandomIndex(m_random, ShapeCount);
    m_field1.NextItemState = RandomIndex(m_random, StateCount);
    m_field2.NextItemState = RandomIndex(m_random, StateCount);
    m_field1.GetItemData();
    m_field2.GetItemData();
    m_field1.GetNextItemData();
    m_field2.GetNextItemData();
    m_field1.ShowItem();
    m_field2.ShowItem();
    m_field1.ShowNextItem();
    m_field2.ShowNextItem();
    m_timers.Timer1.SetInterval(BaseInterval());
    m_timers.Timer2.SetInterval(BaseInterval());
    m_timers.Timer1.SetEnabled(true);
    m_timers.Timer2.SetEnabled(true);
}

void DuoGame::Tick(int player) {
    const FallHooks hooks{.ClearRows = [this, player] { ClearLine(player); }};
    if (FallTick(Field(player), Timer(player), hooks) == FallResult::GameOver) {
        // The match is over: both timers stay off until a key or a start turns them on.
        Pause();
        m_window.PlayerLost(player);
    }
}

void DuoGame::ClearLine(int player) {
    Playfield& field = Field(player);
    field.ClearLine();
    Playfield& opponent = Field(Opponent(player));
    if (m_settings.AddLineBasis == ModBlock::StandLine)
        Attack(field.LineCount, m_settings.AddLineLines, opponent);
    else if (m_settings.AddLineBasis == ModBlock::StandScore)
        Attack(field.Score, m_settings.AddLineScore, opponent);
    ShowHsFs(player);
}

// The counter is the attacker's own LineCount or Score, taken by reference, so an attack lowers
// it. With a price of 300, a score of 700 pushes two rows and leaves 100, which counts towards the
// next attack.
void DuoGame::Attack(std::int32_t& counter, int price, Playfield& opponent) {
    // The dialog offers no price below one row or 300 points; a smaller one would never
    // empty the counter, so it buys nothing.
    if (price < 1)
        return;
    while (counter >= price) {
        opponent.AddLine();
        counter -= price;
    }
}

bool DuoGame::KeyDown(int virtualKey) {
    const KeyBinding* binding = BindingOf(KeyTable, virtualKey);
    if (binding != nullptr)
        PressKey(*binding, Field(binding->Player), Timer(binding->Player));
    return binding != nullptr;
}

bool DuoGame::KeyUp(int virtualKey) {
    const KeyBinding* binding = BindingOf(KeyTable, virtualKey);
    // A release matters only for a fast-drop key; ReleaseKey ignores bindings that have a move.
    if (binding != nullptr)
        ReleaseKey(*binding, Timer(binding->Player), BaseInterval());
    return binding != nullptr;
}
