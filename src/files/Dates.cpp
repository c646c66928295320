#include "files/Dates.h"

#include <QLocale>

namespace {
const QDate Epoch(1899, 12, 30);
}

int TodayDayNumber() {
    return DayNumber(QDate::currentDate());
}

int DayNumber(const QDate& date) {
    return static_cast<int>(Epoch.daysTo(date));
}

QDate DateOfDayNumber(int dayNumber) {
    return Epoch.addDays(dayNumber);
}

QString ShortDateText(int dayNumber) {
    // The short date of the Simplified Chinese systems the game is made for ("2026/12/21"),
    // whatever the locale here: a C locale would show English month names.
    static const QLocale chinese(QLocale::Chinese, QLocale::SimplifiedChineseScript,
                                 QLocale::China);
    return chinese.toString(DateOfDayNumber(dayNumber), QLocale::ShortFormat);
}
