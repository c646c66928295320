#pragma once

#include <QString>

// Opening the game's data files. Only regular files are ever opened for data: a FIFO, a
// device or a folder in place of record.sav, help.txt or a cue would block the one GUI thread
// in open() or read(), or feed it endless bytes, so such names count as unusable files.

// Why a file could not be used, in the words the player is told.
enum class FileError {
    None,
    ReadOnly, // the file or its folder refuses writing
    NotAFile, // a folder, FIFO, device or socket stands in its place
    DiskFull, // no room, or a size or quota limit
    Busy,     // another copy of the game holds it too long
    Other,
};

// The error class of an errno value.
FileError FileErrorOf(int errorNumber);

// Opens name (relative to the working directory) with the open(2) flags given, but only when
// it is or becomes a regular file; the open never blocks. Returns the descriptor, or -1 with
// error set. The descriptor is blocking again and closed on exec.
int OpenRegularFile(const QString& name, int flags, FileError& error);
