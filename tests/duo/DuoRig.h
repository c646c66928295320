#pragma once

#include "support/Boards.h"
#include "support/LoggingSurface.h"

#include "duo/DuoGame.h"
#include "engine/ItemTable.h"
#include "engine/Playfield.h"
#include "settings/ModBlock.h"
#include "support/ScriptedRandom.h"
#include "windowing/ImageSurface.h"

#include <map>
#include <string>
#include <vector>

// The event log (LoggingSurface.h) holds everything the match does to the outside: label changes,
// messages, reseeds and draws of the random source, and the first of each run of drawing calls on a
// surface.

// The labels of the two-player window, as the match's calls leave them: five per player in
// the same order, player 1's first.
enum class DuoLabel {
    LabNext1,
    LabScore1,
    LabShowScore1,
    Labline1,
    LabShowLine1,
    LabNext2,
    LabScore2,
    LabShowScore2,
    LabLine2,
    LabShowLine2,
};

// Player p's label of the kind that player 1's label is.
constexpr DuoLabel PlayerLabel(DuoLabel player1Label, int player) {
    return static_cast<DuoLabel>(static_cast<int>(player1Label) + 5 * (player - 1));
}

inline const char* LabelName(DuoLabel label) {
    static const char* const names[] = {
        "LabNext1", "LabScore1", "LabShowScore1", "Labline1", "LabShowLine1",
        "LabNext2", "LabScore2", "LabShowScore2", "LabLine2", "LabShowLine2"};
    return names[static_cast<int>(label)];
}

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
    RecordingDuoGameWindow(EventLog& log, DuoGame*& game) : m_log(log), m_game(game) {}

    void GameStarted() override {
        for (int player : {1, 2}) {
            for (DuoLabel label : {DuoLabel::LabNext1, DuoLabel::LabScore1, DuoLabel::LabShowScore1,
                                   DuoLabel::Labline1, DuoLabel::LabShowLine1}) {
                Shown[PlayerLabel(label, player)] = true;
                m_log.push_back(std::string("show ") + LabelName(PlayerLabel(label, player)));
            }
            CountersChanged(player, {});
        }
    }
    void CountersChanged(int player, const Counters& counters) override {
        SetCaption(PlayerLabel(DuoLabel::LabShowLine1, player), counters.LineCount);
        SetCaption(PlayerLabel(DuoLabel::LabShowScore1, player), counters.Score);
    }
    void ShowMessage(const QString& text) override {
        Messages.push_back(text);
        m_log.push_back("message");
        // The box is modal: no tick may come while it is open.
        TimersOffAtMessage = !m_game->Timer1.Enabled() && !m_game->Timer2.Enabled();
    }

    std::map<DuoLabel, bool> Shown;
    std::map<DuoLabel, QString> Captions;
    std::vector<QString> Messages;
    bool TimersOffAtMessage = false;

private:
    void SetCaption(DuoLabel label, int value) {
        Captions[label] = QString::number(value);
        m_log.push_back(std::string(LabelName(label)) + "=" + std::to_string(value));
    }

    EventLog& m_log;
    DuoGame*& m_game;
};

// A match on image surfaces, with scripted numbers and a recording window.
struct DuoRig {
    DuoRig() {
        InitItemTable();
        ModBlock::SetDefaultSettings();
    }

    // Pushes the numbers of the start's eight draws: both shapes, both states, both next
    // shapes, both next states.
    void StartWith(int type1, int state1, int type2, int state2, int next = 6) {
        for (float r : {RandomFor(type1, ShapeCount), RandomFor(type2, ShapeCount),
                        RandomFor(state1, StateCount), RandomFor(state2, StateCount),
                        RandomFor(next, ShapeCount), RandomFor(next, ShapeCount),
                        RandomFor(0, StateCount), RandomFor(0, StateCount)})
            random.Push(r);
        game.Start();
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

    EventLog log;
    DuoGame* gamePointer = &game;
    RecordingDuoGameWindow window{log, gamePointer};
    LoggingRandom random{log};
    LoggingSurface gameArea1{"GameArea1", 210, 410, log};
    LoggingSurface nextArea1{"NextArea1", 101, 111, log};
    LoggingSurface gameArea2{"GameArea2", 210, 410, log};
    LoggingSurface nextArea2{"NextArea2", 101, 111, log};
    DuoGame game{window, {gameArea1, nextArea1}, {gameArea2, nextArea2}, random};
};
