/*
 * Turns dates into day counts and back from one shared epoch; 1 January 1900 is 2, and earlier
 * dates than the epoch count negative.
 */
#include "Dates.h"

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
    return QLocale::system().toString(DateOfDayNumber(dayNumber), QLocale::ShortFormat);
}
