#include "single/SingleGame.h"

#include "core/GameFiles.h"
#include "core/Palette.h"
#include "core/RandomSource.h"
#include "engine/KeyCodes.h"

#include <algorithm>

namespace {
// Speed 9 is the last speed whose formula still gives a positive interval.
constexpr int FastestSpeed = 9;

// The keys of the one player; Down is the fast drop.
constexpr KeyBinding KeyTable[] = {
    {.Key = KeyCode::Left, .Move = &Playfield::MoveLeft},
    {.Key = KeyCode::Right, .Move = &Playfield::MoveRight},
    {.Key = KeyCode::Space, .Move = &Playfield::Rotate},
    {.Key = KeyCode::Down},
};
} // namespace

SingleGame::SingleGame(SingleGameWindow& window, Surface& gameArea, Surface& nextArea,
                       SoundPlayer& sound, RandomSource& random, FallTimer& timer1)
    : m_window(window), m_sound(sound), m_random(random), m_timer1(timer1),
      m_field(random, PlayfieldView{&gameArea, &nextArea,
                                    [this] { return PaletteColor(m_settings.BlockColor); }}) {}

int SingleGame::FallInterval() const {
    if (!m_field.IsSetUp())
        return DesignedInterval;
    const int base = m_field.BaseInterval;
    return base - (base / 10) * std::min(m_settings.Speed, FastestSpeed);
}

void SingleGame::Play(const char* fileName, SoundMode mode) {
    if (mode == SoundMode::Sync)
        m_window.ShowDrawing();
    m_sound.Play(fileName, mode);
}

void SingleGame::ShowHsFs() {
    m_window.CountersChanged(
        {.Score = m_field.Score, .LineCount = m_field.LineCount, .Speed = m_settings.Speed});
}

void SingleGame::Start(const ModBlock::Settings& settings) {
    m_settings = settings;
    // The sound device and the cues get ready while the game sets up, so that neither the
    // first lock nor the first row waits for them.
    m_sound.Prepare({GameFiles::Cues.begin(), GameFiles::Cues.end()});
    m_field.InitData();
    m_field.DrawFrame();
    m_window.GameStarted({.Score = 0, .LineCount = 0, .Speed = m_settings.Speed},
                         m_settings.StartLine);
    m_random.Reseed();
    m_field.SetStartLine(m_settings.StartLine);
    m_field.DrawBack();
    m_field.ItemType = RandomIndex(m_random, ShapeCount);
    m_field.ItemState = RandomIndex(m_random, StateCount);
    m_field.NextItemType = RandomIndex(m_random, ShapeCount);
    m_field.NextItemState = RandomIndex(m_random, StateCount);
    m_field.GetItemData();
    m_field.GetNextItemData();
    m_field.ShowItem();
    m_field.ShowNextItem();
    m_timer1.SetInterval(FallInterval());
    m_timer1.SetEnabled(true);
}

void SingleGame::Tick() {
    const FallHooks hooks{.Locked = [this] { LockCue(); }, .ClearRows = [this] { ClearLine(); }};
    if (FallTick(m_field, m_timer1, hooks) == FallResult::GameOver) {
        m_window.SaveRecord(m_field.LineCount, m_field.Score);
        m_window.ShowFrmPhb();
    }
}

void SingleGame::LockCue() {
    if (m_field.TestBad() != 0) {
        Play(GameFiles::GapCue, SoundMode::Async);
    } else {
        const float r = m_random.Next();
        if (r * 10.0f > 8.0f)
            Play(GameFiles::CleanLandingCue, SoundMode::Async);
    }
}

void SingleGame::ClearLine() {
    const int tenThousands = m_field.Score / 10000;
    const int rows = m_field.ClearLine([this] { Play(GameFiles::RowCue, SoundMode::Sync); });
    if (rows == 4)
        Play(GameFiles::FourRowCue, SoundMode::Sync);
    const int rise = m_field.Score / 10000 - tenThousands;
    m_settings.Speed += rise;
    if (rise == 1)
        Play(GameFiles::SpeedCue, SoundMode::Async);
    // The rows, the points and the speed reach the screen together when the tick is over.
    ShowHsFs();
    // This also ends a fast drop: the next item falls at the speed's own pace.
    m_timer1.SetInterval(FallInterval());
}

bool SingleGame::KeyDown(int virtualKey) {
    const KeyBinding* binding = BindingOf(KeyTable, virtualKey);
    if (binding != nullptr)
        PressKey(*binding, m_field, m_timer1);
    return binding != nullptr;
}

bool SingleGame::KeyUp(int virtualKey) {
    const KeyBinding* binding = BindingOf(KeyTable, virtualKey);
    if (binding != nullptr)
        ReleaseKey(*binding, m_timer1, FallInterval());
    return binding != nullptr;
}
