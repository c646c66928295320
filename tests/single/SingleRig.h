#pragma once

#include "support/Boards.h"
#include "support/FakeFallTimer.h"
#include "support/LoggingSurface.h"

#include "core/SoundPlayer.h"
#include "engine/ItemTable.h"
#include "engine/Playfield.h"
#include "settings/ModBlock.h"
#include "single/SingleGame.h"
#include "support/ScriptedRandom.h"

#include <set>
#include <string>
#include <vector>

// The event log (LoggingSurface.h) holds everything the game does to the outside: the calls
// it makes on its window, sounds, and the first of each run of drawing calls on a surface.

// Counters as the log notes them.
inline std::string CountersEntry(const Counters& counters) {
    return "CountersChanged score=" + std::to_string(counters.Score) +
           " rows=" + std::to_string(counters.LineCount) +
           " speed=" + std::to_string(counters.Speed);
}

// Counters no game reports, to see that a call came.
constexpr Counters StaleCounters{.Score = -1, .LineCount = -1, .Speed = -1};

class RecordingSingleGameWindow : public SingleGameWindow, public SoundPlayer {
public:
    explicit RecordingSingleGameWindow(EventLog& log) : m_log(log) {}

    void GameStarted(const Counters& counters, int startLine) override {
        ++Starts;
        Told = counters;
        StartLine = startLine;
        m_log.push_back("GameStarted start line " + std::to_string(startLine));
    }
    void CountersChanged(const Counters& counters) override {
        Told = counters;
        m_log.push_back(CountersEntry(counters));
    }
    void SaveRecord(int lineCount, int score) override {
        ++Saves;
        SavedLines = lineCount;
        SavedScore = score;
        m_log.push_back("SaveRecord");
    }
    void ShowFrmPhb() override {
        ++Rankings;
        m_log.push_back("FrmPhb");
    }
    void ShowDrawing() override { m_log.push_back("ShowDrawing"); }
    void Play(const std::string& fileName, SoundMode mode) override {
        const std::string entry = fileName + (mode == SoundMode::Sync ? " Sync" : " Async");
        Sounds.push_back(entry);
        m_log.push_back(entry);
    }

    void Prepare(const std::vector<std::string>& fileNames) override {
        Prepared.insert(fileNames.begin(), fileNames.end());
        m_log.push_back("Prepare");
    }

    Counters Told = StaleCounters; // what the last GameStarted or CountersChanged said
    int Starts = 0;
    int StartLine = -1;
    std::vector<std::string> Sounds;
    std::set<std::string> Prepared;
    int Saves = 0, Rankings = 0;
    int SavedLines = -1, SavedScore = -1; // what the last SaveRecord was given

private:
    EventLog& m_log;
};

// A single-player game on image surfaces, with scripted numbers, a recording window and a
// fall timer the test moves.
struct SingleRig {
    SingleRig() {
        InitItemTable();
        timer1.OnTick = [this] { game.Tick(); };
    }

    // Starts a game with the rig's settings whose falling and next item are the given
    // identities.
    void StartWith(int type, int state, int nextType, int nextState) {
        random.Push(RandomFor(type, ShapeCount));
        random.Push(RandomFor(state, StateCount));
        random.Push(RandomFor(nextType, ShapeCount));
        random.Push(RandomFor(nextState, StateCount));
        game.Start(settings);
    }
    // The numbers of the next item a lock draws.
    void NextItemWillBe(int type, int state) {
        random.Push(RandomFor(type, ShapeCount));
        random.Push(RandomFor(state, StateCount));
    }

    // A picture of rows 21 - n .. 20 ('#' occupied); every row above it is emptied.
    void Board(const Picture& picture) { SetBoard(game.Field(), picture); }
    void Place(int type, int state, int x, int y) { PlaceItem(game.Field(), type, state, x, y); }

    ModBlock::Settings settings; // what the next StartWith hands the game
    EventLog log;
    RecordingSingleGameWindow window{log};
    ScriptedRandom random;
    LoggingSurface gameArea{"GameArea", 210, 410, log};
    LoggingSurface nextArea{"NextArea", 111, 111, log};
    FakeFallTimer timer1{DesignedInterval};
    SingleGame game{window, gameArea, nextArea, window, random, timer1};
};
