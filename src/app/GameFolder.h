#pragma once

#include <QString>
#include <QStringList>

// The installed game's folder of its own. The game opens help.txt, its cues and record.sav
// by their bare names in its working folder; installed, it needs a folder where those are
// found and where the high scores stay, whatever folder the player starts it from.

// The installed data files' folder, found from the program's own place as the installation
// lays them out; empty for a program that is not installed (as in the build folder), which
// plays in whatever folder it is started in. Needs the application object.
QString InstalledDataFolder();

// The files the game reads from its folder and the installation provides.
QStringList InstalledDataFiles();

// The folder the installed game runs in: the start folder when it already is a game folder
// (it holds record.sav or help.txt), else "pelmora" in the per-user data folder
// ($XDG_DATA_HOME, by default ~/.local/share).
QString ChooseGameFolder(const QString& startFolder);

// Makes the folder if needed and gives it a link to each installed data file it lacks, or a
// copy where links cannot be made; a file already there, such as one the player put there,
// stays. False when the folder cannot be made.
bool PrepareGameFolder(const QString& folder, const QString& installedDataFolder);

// For the installed command: chooses and prepares the game folder and makes it the working
// folder. When it cannot be prepared the game stays in the start folder; the text for the
// player says why. Returns that text, empty when all went well.
QString EnterGameFolder(const QString& installedDataFolder);
