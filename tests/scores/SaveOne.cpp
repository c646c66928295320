// Saves one result into record.sav in the working directory as a game over does, with the
// name from the command line (SaveCopy.h), and exits with the FileError: the process that the
// kill tests stop at chosen moments, and the copies that the shared-folder tests run as
// different users. Without any window, it waits for a busy lock as long as it takes. With
// --clear it clears the table as the ranking window's button does, instead of saving.
#include "SaveCopy.h"

#include "scores/HighScores.h"

int main(int argc, char** argv) {
    SaveCopy copy;
    if (const int failed = ReadSaveCopy(argc, argv, copy))
        return failed;
    if (copy.options == QStringList{QStringLiteral("--clear")}) {
        const FileError error = ClearPhbTable();
        if (error != FileError::None)
            PrintLine(UnclearedTableText(error));
        return int(error);
    }
    if (!copy.options.isEmpty())
        return 100;
    const FileError error =
        SaveRecord(copy.score / 100, copy.score, [&](auto&&...) { return copy.name; });
    if (error != FileError::None)
        PrintLine(UnsavedResultText(copy.score, error));
    return int(error);
}
