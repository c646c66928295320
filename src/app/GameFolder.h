#pragma once

#include <QString>
#include <QStringList>

#include <filesystem>

// The installed game's folder of its own. The game opens help.txt, its cues and record.sav
// by their bare names in its working folder; installed, it needs a folder where those are
// found and where the high scores stay, whatever folder the player starts it from.

// The installed data files' folder, found from the program's own place as the installation
// lays them out; empty for a program that is not installed (as in the build folder), which
// plays in whatever folder it is started in. Needs the application object.
QString InstalledDataFolder();

// The files the game reads from its folder and the installation provides.
QStringList InstalledDataFiles();

// The per-user data folder as the XDG rules have it: $XDG_DATA_HOME when that is an absolute
// path (a relative one is ignored), else ~/.local/share. Empty when neither is known, with
// no absolute $HOME.
std::filesystem::path DataHome();

// The folder the installed game runs in: the start folder when it already is a game folder
// (it holds record.sav or help.txt), else "pelmora" in the per-user data folder. Empty when
// there is no per-user data folder.
std::filesystem::path ChooseGameFolder(const std::filesystem::path& startFolder);

// Makes the folder if needed and gives it a link to each installed data file it lacks, or a
// copy where links cannot be made; a file already there, such as one the player put there,
// stays. Returns why the folder cannot be made, in the player's words, or "" when it stands.
QString PrepareGameFolder(const std::filesystem::path& folder,
                          const std::filesystem::path& installedDataFolder);

// What the player is told when the per-user game folder cannot be used: why, and where the
// game plays instead. Both texts are empty when all went well.
struct GameFolderNotice {
    QString Message; // for a message box, in the game's language
    QString Log;     // for standard error
};

// For the installed command: chooses and prepares the game folder and makes it the working
// folder. When there is none, or it cannot be made or entered, the game stays in the start
// folder and the notice says so.
GameFolderNotice EnterGameFolder(const QString& installedDataFolder);
