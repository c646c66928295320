#pragma once

#include "support/Boards.h"
#include "support/LoggingSurface.h"

#include "core/SoundPlayer.h"
#include "engine/ItemTable.h"
#include "engine/Playfield.h"
#include "settings/ModBlock.h"
#include "single/SingleGame.h"
#include "support/ScriptedRandom.h"
#include "windowing/ImageSurface.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// The event log (LoggingSurface.h) holds everything the game does to the outside: sounds, label
// writes, the game-over steps, and the first of each run of drawing calls on a surface.

// The labels of the one-player window, as the game's calls leave them.
enum class GameLabel {
    LabNext,
    Labscore,
    LabShowScore,
    Labline,
    LabShowLine,
    LabSpeed,
    LabShowSpeed,
    LabStartLine,
    LabShowStartLine,
};

inline const char* LabelName(GameLabel label) {
    static const char* const names[] = {"LabNext",      "Labscore",     "LabShowScore",
                                        "Labline",      "LabShowLine",  "LabSpeed",
                                        "LabShowSpeed", "LabStartLine", "LabShowStartLine"};
    return names[static_cast<int>(label)];
}

class RecordingSingleGameWindow : public SingleGameWindow, public SoundPlayer {
public:
    explicit RecordingSingleGameWindow(EventLog& log) : m_log(log) {}

    void GameStarted(const Counters& counters, int startLine) override {
        for (GameLabel label :
             {GameLabel::LabNext, GameLabel::Labscore, GameLabel::LabShowScore, GameLabel::Labline,
              GameLabel::LabShowLine, GameLabel::LabSpeed, GameLabel::LabStartLine})
            Shown[label] = true;
        CountersChanged(counters);
        SetCaption(GameLabel::LabShowStartLine, startLine);
    }
    void CountersChanged(const Counters& counters) override {
        SetCaption(GameLabel::LabShowLine, counters.LineCount);
        SetCaption(GameLabel::LabShowScore, counters.Score);
        SetCaption(GameLabel::LabShowSpeed, counters.Speed);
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

    std::map<GameLabel, bool> Shown;
    std::map<GameLabel, QString> Captions;
    std::vector<std::string> Sounds;
    std::set<std::string> Prepared;
    int Saves = 0, Rankings = 0;
    int SavedLines = -1, SavedScore = -1; // what the last SaveRecord was given

private:
    void SetCaption(GameLabel label, int value) {
        Captions[label] = QString::number(value);
        m_log.push_back(std::string(LabelName(label)) + "=" + std::to_string(value));
    }

    EventLog& m_log;
};

// A single-player game on image surfaces, with scripted numbers and a recording window.
struct SingleRig {
    SingleRig() {
        InitItemTable();
        ModBlock::SetDefaultSettings();
    }

    // Starts a game whose falling and next item are the given identities.
    void StartWith(int type, int state, int nextType, int nextState) {
        random.Push(RandomFor(type, ShapeCount));
        random.Push(RandomFor(state, StateCount));
        random.Push(RandomFor(nextType, ShapeCount));
        random.Push(RandomFor(nextState, StateCount));
        game.Start();
    }
    // The numbers of the next item a lock draws.
    void NextItemWillBe(int type, int state) {
        random.Push(RandomFor(type, ShapeCount));
        random.Push(RandomFor(state, StateCount));
    }

    // A picture of rows 21 - n .. 20 ('#' occupied); every row above it is emptied.
    void Board(const Picture& picture) { SetBoard(game.Field(), picture); }
    void Place(int type, int state, int x, int y) { PlaceItem(game.Field(), type, state, x, y); }

    EventLog log;
    RecordingSingleGameWindow window{log};
    ScriptedRandom random;
    LoggingSurface gameArea{"GameArea", 210, 410, log};
    LoggingSurface nextArea{"NextArea", 111, 111, log};
    SingleGame game{window, gameArea, nextArea, window, random};
};
