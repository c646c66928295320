#pragma once

#include <QByteArray>
#include <QString>

// Opening the game's data files. Only regular files are ever opened for data: a FIFO, a
// device or a folder in place of record.sav, help.txt or a cue would block the one GUI thread
// in open() or read(), or feed it endless bytes, so such names count as unusable files.

// Why a file could not be used, in the words the player is told.
enum class FileError {
    None,
    ReadOnly, // the file is there, but this user may not write it
    NotAFile, // a folder, FIFO, device or socket stands in its place
    DiskFull, // no room, or a size or quota limit
    Busy,     // another program holds it, and the player stopped waiting
    Other,
    FolderReadOnly, // there is no file, and its folder takes no new one
    ForeignLink,    // a link that another user made, which the game does not follow
    HardLinked,     // the file has another name too, and cannot be replaced by one of its own
    ReadOnlyDisk,   // the disk or folder is mounted read-only: nobody may write there
    FolderGone,     // the folder that held the file has been deleted
};

// The error class of an errno value.
FileError FileErrorOf(int errorNumber);

// Opens name (relative to the working directory) with the open(2) flags given, but only when
// it is or becomes a regular file; the open never blocks. Returns the descriptor, or -1 with
// error set. The descriptor is blocking again and closed on exec.
int OpenRegularFile(const QString& name, int flags, FileError& error);

// A regular file opened through links of trusted owners only, with the folder that really
// holds it: folder is a descriptor of that folder (O_PATH) and leaf the file's name there.
struct TrustedFile {
    int fd = -1;
    int folder = -1;
    QByteArray leaf;
    bool created = false; // the open made the file
};

// Opens name as OpenRegularFile does, but follows a symbolic link, whether it is the name
// itself or a folder on the way, only when the link belongs to the user running the game or
// to root. In a folder that other users can write, anyone may put a link in the game's way,
// and writing through it would change or create a file of the player's elsewhere. The kernel
// never follows a link here: each one is opened itself, its owner read from that descriptor
// and its target read from it too, so that nothing can be swapped in between the check and
// the use. A link of anyone else is ForeignLink, and a folder deleted under the game is
// FolderGone. On failure errno holds the last cause.
bool OpenTrustedRegularFile(const QString& name, int flags, TrustedFile& file, FileError& error);
