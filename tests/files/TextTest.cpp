/*
 * Checks the conversion of text to and from GBK bytes, then the mapping between dates and whole
 * day numbers. The tests feed literals to free functions and compare the results with literals,
 * sharing no state. Today's day number is the exception, since it is checked against the system
 * clock.
 */
#include "files/Dates.h"
#include "files/Gbk.h"

#include <gtest/gtest.h>

TEST(FilesGbk, ChineseTextBothWays) {
    const QByteArray bytes("\xc4\xe4\xc3\xfb");
    EXPECT_EQ(EncodeGbk(QStringLiteral("匿名")), bytes);
    EXPECT_EQ(DecodeGbk(bytes), QStringLiteral("匿名"));
    EXPECT_EQ(EncodeGbk(QStringLiteral("Ab 1?")), QByteArray("Ab 1?"));
    EXPECT_EQ(DecodeGbk(EncodeGbk(QStringLiteral("玩家甲：１２３·—é"))),
              QStringLiteral("玩家甲：１２３·—é"));
}

TEST(FilesGbk, WhatTheCodePageCannotHoldBecomesOneQuestionMark) {
    struct Case {
        QString text;
        QByteArray bytes;
    };
    // An emoji takes two UTF-16 units in a QString yet must give one question mark, so the pair
    // has to be consumed together. A surrogate without its partner also gives one.
    const Case cases[] = {
        // The euro sign is code page 936's single byte 0x80.
        {QStringLiteral("€"), QByteArray("\x80")},
        {QStringLiteral("😀"), QByteArray("?")},
        {QStringLiteral("a😀b"), QByteArray("a?b")},
        // The text after a lost character is kept as it is.
        {QStringLiteral("😀匿名"), QByteArray("?\xc4\xe4\xc3\xfb")},
        {QStringLiteral("ÿ©™匿"), QByteArray("???\xc4\xe4")},
        {QString(QChar(0xd800)) + QStringLiteral("x"), QByteArray("?x")},
        {QStringLiteral("x") + QChar(0xdc00), QByteArray("x?")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeGbk(c.text).toHex(' '), c.bytes.toHex(' ')) << c.text.toStdString();
}

TEST(FilesGbk, BrokenBytesDecodeWithoutFailing) {
    // A lead byte cut off at the end, and a byte no character starts with.
    EXPECT_EQ(DecodeGbk(QByteArray("ab\xc4")), QStringLiteral("ab\ufffd"));
    EXPECT_EQ(DecodeGbk(QByteArray("\xc4\xe4\xc3")), QStringLiteral("匿\ufffd"));
    // How many characters two invalid bytes turn into is left open; the result just may not be
    // empty.
    EXPECT_TRUE(DecodeGbk(QByteArray("\xff\xff")).size() >= 1);
    EXPECT_EQ(DecodeGbk(QByteArray("\x80")), QStringLiteral("€"));
}

TEST(FilesDates, DayNumbersCountFromThe30thOfDecember1899) {
    struct Case {
        QDate date;
        int day;
    };
    // 1900 was no leap year, so 1 March is 1 + 31 + 28 + 1 = 61 days after the start.
    const Case cases[] = {
        {QDate(1899, 12, 30), 0},   {QDate(1899, 12, 29), -1},    {QDate(1900, 3, 1), 61},
        {QDate(2000, 1, 1), 36526}, {QDate(2026, 12, 21), 46377}, {QDate(2028, 2, 29), 46812},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DayNumber(c.date), c.day) << c.date.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(DateOfDayNumber(c.day), c.date) << c.day;
    }
    const int today = TodayDayNumber();
    EXPECT_EQ(DateOfDayNumber(today), QDate::currentDate());
}

TEST(FilesDates, ShortDateTextIsTheChineseShortForm) {
    EXPECT_EQ(ShortDateText(46377), QStringLiteral("2026/12/21"));
    EXPECT_EQ(ShortDateText(0), QStringLiteral("1899/12/30"));
    // Month and day carry no leading zero: 36528 is two days after 36526, 1 January 2000.
    EXPECT_EQ(ShortDateText(36528), QStringLiteral("2000/1/3"));
}
