#pragma once

#include "support/Boards.h"
#include "support/FakeFallTimer.h"
#include "support/LoggingSurface.h"

#include "duo/DuoGame.h"
#include "engine/ItemTable.h"
#include "engine/Playfield.h"
#include "settings/ModBlock.h"
#include "support/ScriptedRandom.h"

#include <map>
#include <string>
#include <vector>

// The event log (LoggingSurface.h) holds everything the match does to the outside: the calls
// it makes on its window, reseeds and draws of the random source, and the first of each run of
// drawing calls on a surface.

class LoggingRandom : public ScriptedRandom {
public:
    explicit LoggingRandom(EventLog& log) : m_log(log) {}
    void Reseed() override {
        ScriptedRandom::Reseed();
        m_log.push_back("Reseed");
    }
    float Next() override {
        m_log.push_back("draw");
        return ScriptedRandom::Next();
    }

private:
    EventLog& m_log;
};

class RecordingDuoGameWindow : public DuoGameWindow {
public:
    RecordingDuoGameWindow(EventLog& log, const FakeFallTimer& timer1, const FakeFallTimer& timer2)
        : m_log(log), m_timer1(timer1), m_timer2(timer2) {}

    void GameStarted() override {
        ++Starts;
        m_log.push_back("GameStarted");
    }
    void CountersChanged(int player, const Counters& counters) override {
        Told[player] = counters;
        m_log.push_back("CountersChanged " + std::to_string(player) +
                        " score=" + std::to_string(counters.Score) +
                        " rows=" + std::to_string(counters.LineCount));
    }
    void PlayerLost(int player) override {
        Losers.push_back(player);
        m_log.push_back("PlayerLost " + std::to_string(player));
        // The window's box is modal: no tick may come while it is open.
        TimersOffAtMessage = !m_timer1.Enabled() && !m_timer2.Enabled();
    }

    int Starts = 0;
    std::map<int, Counters> Told; // what the last CountersChanged said of each player
    std::vector<int> Losers;
    bool TimersOffAtMessage = false;

private:
    EventLog& m_log;
    const FakeFallTimer& m_timer1;
    const FakeFallTimer& m_timer2;
};

// A match on image surfaces, with scripted numbers and a recording window.
struct DuoRig {
    DuoRig() {
        InitItemTable();
        timer1.OnTick = [this] { game.Tick(1); };
        timer2.OnTick = [this] { game.Tick(2); };
    }

    // Pushes the numbers of the start's eight draws: both shapes, both states, both next
    // shapes, both next states.
    void StartWith(int type1, int state1, int type2, int state2, int next = 6) {
        for (float r : {RandomFor(type1, ShapeCount), RandomFor(type2, ShapeCount),
                        RandomFor(state1, StateCount), RandomFor(state2, StateCount),
                        RandomFor(next, ShapeCount), RandomFor(next, ShapeCount),
                        RandomFor(0, StateCount), RandomFor(0, StateCount)})
            random.Push(r);
        game.Start(settings);
    }
    // The numbers of the next item a lock draws.
    void NextItemWillBe(int type, int state) {
        random.Push(RandomFor(type, ShapeCount));
        random.Push(RandomFor(state, StateCount));
    }

    void Board(int player, const Picture& picture) { SetBoard(game.Field(player), picture); }
    // Rows firstRow..20 of the grid as a picture.
    Picture BoardPicture(int player, int firstRow) const {
        return ::BoardPicture(game.Field(player), firstRow);
    }
    void Place(int player, int type, int state, int x, int y) {
        PlaceItem(game.Field(player), type, state, x, y);
    }
    LoggingSurface& Area(int player) { return player == 1 ? gameArea1 : gameArea2; }
    FakeFallTimer& Timer(int player) { return player == 1 ? timer1 : timer2; }

    ModBlock::Settings settings; // what the next StartWith hands the match
    EventLog log;
    FakeFallTimer timer1{DesignedInterval};
    FakeFallTimer timer2{DesignedInterval};
    RecordingDuoGameWindow window{log, timer1, timer2};
    LoggingRandom random{log};
    LoggingSurface gameArea1{"GameArea1", 210, 410, log};
    LoggingSurface nextArea1{"NextArea1", 101, 111, log};
    LoggingSurface gameArea2{"GameArea2", 210, 410, log};
    LoggingSurface nextArea2{"NextArea2", 101, 111, log};
    DuoGame game{window, {gameArea1, nextArea1}, {gameArea2, nextArea2}, random, {timer1, timer2}};
};
