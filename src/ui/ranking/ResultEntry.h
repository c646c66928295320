#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// A result on its way into record.sav, from the end of its game until it is stored. The end of
// the session, a logout's SIGTERM or SIGHUP or a display that is gone, must not lose it: the
// player who logs out at the name prompt has earned the place.

// Marks the result being entered, for as long as it lives; on the GUI thread.
class ResultEntry {
public:
    ResultEntry(std::int32_t lineCount, std::int32_t score);
    ~ResultEntry();
    ResultEntry(const ResultEntry&) = delete;
    ResultEntry& operator=(const ResultEntry&) = delete;
};

// The name prompt of the result being entered: opened with its default name, its text as it
// is typed, and closed.
void NamePromptOpened(const QString& defaultName);
void NameTyped(const QString& text);
void NamePromptClosed();

// Marks a transaction on record.sav running on a worker, for as long as it lives.
class RunningTransaction {
public:
    RunningTransaction();
    ~RunningTransaction();
    RunningTransaction(const RunningTransaction&) = delete;
    RunningTransaction& operator=(const RunningTransaction&) = delete;
};

// Ends the program when the session ends, but not before the result being entered is stored:
// with the name prompt open, the result is saved at once under the name typed so far (the
// default name when none is), and then end runs; while the result is being saved, end runs as
// soon as it is stored; with no result on its way, end runs at once. On the GUI thread.
void EndKeepingTheResult(std::function<void()> end);

// The same for a program that exits because its display is gone, where no event loop runs
// any more: saves the result of an open name prompt, or waits for a save under way.
void FinishTheResultAtExit();
