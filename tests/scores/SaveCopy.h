#pragma once

// The command line shared by the programs that save one result as a copy of the game does:
//
//   PROGRAM [--as UID:GID[:GROUP,...]] [--umask MASK] [OPTION...] SCORE NAME
//
// --as runs as that user, with those groups; --umask sets the mask for new files. Other
// options are the program's own. When the result is not stored, the message the player would
// read goes to standard output; the exit code is the FileError.
#include <QString>
#include <QStringList>

#include <cstdio>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

struct SaveCopy {
    int score = 0;
    QString name;
    QStringList options; // the program's own, in their order
};

inline bool BecomeUser(const QString& spec) {
    const QStringList parts = spec.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return false;
    std::vector<gid_t> groups{gid_t(parts[1].toUInt())};
    if (parts.size() > 2) {
        for (const QString& group : parts[2].split(QLatin1Char(','), Qt::SkipEmptyParts))
            groups.push_back(gid_t(group.toUInt()));
    }
    return setgroups(groups.size(), groups.data()) == 0 && setgid(groups[0]) == 0 &&
           setuid(uid_t(parts[0].toUInt())) == 0;
}

// Reads the command line and takes on the user; an exit code of 100 or more on failure.
inline int ReadSaveCopy(int argc, char** argv, SaveCopy& copy) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromUtf8(argv[i]);
    while (!arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--as") && !arguments.isEmpty()) {
            if (!BecomeUser(arguments.takeFirst()))
                return 101;
        } else if (option == QLatin1String("--umask") && !arguments.isEmpty()) {
            umask(mode_t(arguments.takeFirst().toUInt(nullptr, 8)));
        } else {
            copy.options << option;
        }
    }
    if (arguments.size() != 2)
        return 100;
    copy.score = arguments[0].toInt();
    copy.name = arguments[1];
    return 0;
}

inline void PrintLine(const QString& text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
