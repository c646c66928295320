#pragma once

#include <QDate>
#include <QString>

// Dates as whole day numbers counted from 30 December 1899 (day 0).
int TodayDayNumber();
int DayNumber(const QDate& date);
QDate DateOfDayNumber(int dayNumber);
// The short date text of a day number, in the Simplified Chinese form: 46377 is "2026/12/21".
QString ShortDateText(int dayNumber);
