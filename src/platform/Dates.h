#pragma once

#include <QDate>
#include <QString>

// Dates as whole day numbers counted from 30 December 1899 (day 0).
int TodayDayNumber();
int DayNumber(const QDate& date);
QDate DateOfDayNumber(int dayNumber);
// The system's short date form of a day number.
QString ShortDateText(int dayNumber);
