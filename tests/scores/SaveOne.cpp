// Saves one result into record.sav in the working directory as a game over does, with the
// name from the command line, and exits with the FileError: the process that the kill tests
// stop at chosen moments.
#include "scores/HighScores.h"

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3)
        return 100;
    const int score = std::atoi(argv[1]);
    const QString name = QString::fromUtf8(argv[2]);
    return int(SaveRecord(score / 100, score, [&](auto&&...) { return name; }));
}
