#pragma once

#include "core/GameFiles.h"
#include "files/RecordFile.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// The high-score file, in the working directory.
inline const QString RecordFileName = QString::fromLatin1(GameFiles::Record);
constexpr int PlaceCount = 5;
// Characters of a name in memory, and bytes of its code page 936 form in the file.
constexpr int NameLength = 10;

// One place of the high-score table.
struct PhbRecord {
    QString Name; // 10 characters, space padded
    std::int32_t Lines = 0;
    std::int32_t Score = 0; // the only ranking key
    double Date = 0;        // days since 30 December 1899
};

using PhbTable = std::array<PhbRecord, PlaceCount>;

// Asks for the player's name: prompt, title and default text; "" when cancelled.
using NamePrompt =
    std::function<QString(const QString& prompt, const QString& title, const QString& defaultText)>;

// The part of a save or a clearing that touches the disk: it waits for the file's lock, then
// writes, syncs and sweeps. On a slow disk, or while another program holds the lock, that
// takes long, so the windows run it on a worker (LockWait). Run is called once, on any
// thread; the rest may be called from any thread meanwhile.
class FileTransaction {
public:
    using Body = std::function<FileError(FileTransaction&)>;
    explicit FileTransaction(Body body) : m_body(std::move(body)) {}
    FileError Run() { return m_body(*this); }
    // Whether it waits for another program's lock now; otherwise it waits for the disk.
    bool WaitsForLock() const { return m_waitsForLock; }
    void SetWaitsForLock(bool waits) { m_waitsForLock = waits; }
    // Asks it to stop waiting for the lock (FileError::Busy). Once it holds the lock, it goes
    // on to its end: a table half written is no choice to give.
    void Cancel() { m_cancelled = true; }
    bool Cancelled() const { return m_cancelled; }

private:
    Body m_body;
    std::atomic<bool> m_waitsForLock{false};
    std::atomic<bool> m_cancelled{false};
};

// Runs a transaction to its end and returns what it returned, keeping the game's windows
// answering meanwhile. An empty LockWait runs it at once on the calling thread, waiting for
// a busy lock for as long as it takes (tools, tests).
using LockWait = std::function<FileError(FileTransaction& transaction)>;

// Enters a finished game into record.sav when it beats a stored place, asking for the
// name at most once. The entry goes into the table as it is after the prompt, under the
// file's lock, so that other copies of the game lose none of their results either; however
// long another copy holds the lock, the result is written as soon as it is free, unless the
// player gives up waiting (waitForLock). Returns why a result that belonged in the table
// could not be stored (the table then stays as it was), or FileError::None. The name is not
// asked for when the file is known to be unwritable before.
FileError SaveRecord(std::int32_t lineCount, std::int32_t score, const NamePrompt& askName,
                     const LockWait& waitForLock = {});

// What the player is told when a result with score could not be stored, and why.
QString UnsavedResultText(std::int32_t score, FileError error);

// What the game is waiting for the lock of record.sav to do.
enum class LockWaitFor { Save, Clear };

// What the player reads while the game waits for another program to let go of record.sav,
// naming what it will do then.
QString LockWaitText(LockWaitFor what);

// What the player reads while the game waits for a slow disk to take record.sav.
QString DiskWaitText();

// Writes the blank place (BlankPhbRecord) to all five places as one change of the file,
// keeping any bytes after them. Returns why the file could not be changed, or
// FileError::None.
FileError ClearPhbTable(const LockWait& waitForLock = {});

// The question the ranking window asks before it clears the table.
QString ClearQuestionText();

// What the player is told when the table could not be cleared, and why.
QString UnclearedTableText(FileError error);

// A typed name as the file can hold it: cut after the last whole character whose code page
// 936 form fits in 10 bytes, characters the code page lacks as "?", control characters (a
// pasted line break, tab or escape) as spaces, padded to 10 characters.
QString PhbName(const QString& text);

// One record as the 50 bytes of the file, and back. Decoding takes any bytes; a control
// byte in a name, which another program may have stored, reads as a space.
RecordFile::Record EncodePhbRecord(const PhbRecord& record);
PhbRecord DecodePhbRecord(const RecordFile::Record& bytes);

// The place the ranking window's clear button writes: "匿名", 0, 0, today.
PhbRecord BlankPhbRecord();

// Reads the five places of record.sav; places that cannot be read are empty.
PhbTable ReadPhbTable();

// The texts of one row of the ranking window.
struct PhbRowText {
    QString Name;
    QString Score;
    QString Lines;
    QString Date;
};
PhbRowText RowText(const PhbRecord& record);

// The short date of a stored date, or "" for day 0 and for a number that is no day
// between the years 100 and 9999 (NaN, infinities, garbage).
QString PhbDateText(double date);
