/*
 * Checks the date functions against known day numbers, texts and refusals. A TDateTime is a day
 * count from 1899-12-30 with the time of day as a fraction, so most tests build a value from a
 * date and a time and compare it with a literal or with a text. The tables run one pattern or text
 * per row and print that row's input when it fails. The parsing tests also look at the output
 * variable, which has to stay unchanged when a text is refused.
 */
#include "platform/rtl/DateTime.h"

#include <gtest/gtest.h>

#include <array>

namespace {

// Adding the fraction is right only from day 0 on. For 1899-12-29 at 06:00 the sum would be -1 +
// 0.25 = -0.75, while the value for that moment is -1.25, so use this helper for later dates only.
TDateTime At(Word y, Word mo, Word d, Word h, Word mi, Word s, Word ms = 0)
{
    return EncodeDate(y, mo, d) + EncodeTime(h, mi, s, ms);
}

}  // namespace

TEST(DateTime, EncodeAndDecode)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    // 1900-01-01 is day 2; 70 years of 365 days and 17 leap days later gives 2 + 25550 + 17 =
    // 25569.
    EXPECT_EQ(EncodeDate(1970, 1, 1), 25569.0);
    EXPECT_EQ(EncodeDate(2026, 12, 18), 46374.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
    EXPECT_DOUBLE_EQ(EncodeTime(6, 0, 0, 0), 0.25);

    Word y, mo, d, h, mi, s, ms;
    DecodeDate(EncodeDate(2024, 2, 29), y, mo, d);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((std::array<Word, 3>{y, mo, d}), (std::array<Word, 3>{2024, 2, 29}));
    DecodeTime(At(2026, 12, 18, 13, 7, 9, 123), h, mi, s, ms);
    EXPECT_EQ((std::array<Word, 4>{h, mi, s, ms}), (std::array<Word, 4>{13, 7, 9, 123}));
    // Before 1899-12-30 the fraction still counts from midnight.
    DecodeDate(-1.25, y, mo, d);
    DecodeTime(-1.25, h, mi, s, ms);
    // -1.25 is day -1, 29 December, plus a quarter of a day forward, so 06:00. Taking the floor
    // instead would give 18:00 on the 28th.
    EXPECT_EQ((std::array<Word, 4>{mo, d, h, mi}), (std::array<Word, 4>{12, 29, 6, 0}));

    // Parts out of range raise an error and are not carried over: 29 February 2026 does not turn
    // into 1 March.
    EXPECT_THROW(EncodeDate(2026, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2026, 13, 1), EConvertError);
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
}

TEST(DateTime, DayArithmetic)
{
    // Days run from 1 for Sunday to 7 for Saturday.
    EXPECT_EQ(DayOfWeek(EncodeDate(2026, 12, 18)), 6);  // a Friday
    EXPECT_EQ(DayOfWeek(0), 7);                         // 1899-12-30, a Saturday
    // This is day -6, so the remainder by seven has to be brought back into range for negative
    // days.
    EXPECT_EQ(DayOfWeek(EncodeDate(1899, 12, 24)), 1);
    EXPECT_EQ(IncDay(EncodeDate(2026, 12, 31)), EncodeDate(2027, 1, 1));
    EXPECT_EQ(IncDay(EncodeDate(2024, 3, 1), -1), EncodeDate(2024, 2, 29));
    EXPECT_EQ(SecondsBetween(At(2026, 1, 1, 23, 59, 30), At(2026, 1, 2, 0, 0, 15)), 45);
    // The later time comes first here, yet the result is positive: the order of the two arguments
    // does not set a sign.
    EXPECT_EQ(
        MilliSecondsBetween(IncMilliSecond(At(2026, 1, 1, 0, 0, 0), 1500), At(2026, 1, 1, 0, 0, 0)),
        1500);
    EXPECT_EQ(FormatDateTime("hh:nn", IncMinute(At(2026, 1, 1, 23, 50, 0), 15)), "00:05");
}

TEST(FormatDateTime, TableOfPatterns)
{
    struct Case {
        const char* format;
        TDateTime when;
        const char* text;
    };
    // Month 12, hour 13 and minute 7 all differ, so a pattern that mixes up month and minute shows
    // in the text.
    const TDateTime afternoon = At(2026, 12, 18, 13, 7, 9, 123);
    // "mm" is the month, except after an hour, where it is the minute: "yyyyMMdd_hhmmss_" gives
    // 20261218_130709_. "nn" is the minute in any place. An AM/PM mark anywhere in the pattern
    // turns the hours before it to the 12-hour clock, so 13 shows as 01 and 0 as 12. Quoted text
    // is copied as it stands, even if it spells a mark.
    const Case cases[] = {
        {"yyyy/mm/dd hh:nn:ss AM/PM", At(2026, 12, 18, 0, 5, 0), "2026/12/18 12:05:00 AM"},
        {"yyyy/mm/dd hh:nn:ss AM/PM", At(2026, 12, 18, 12, 0, 0), "2026/12/18 12:00:00 PM"},
        {"yyyy/mm/dd hh:nn:ss AM/PM", afternoon, "2026/12/18 01:07:09 PM"},
        {"yyyy/mm/dd hh:nn:ss AM/PM", At(2026, 12, 18, 11, 59, 59), "2026/12/18 11:59:59 AM"},
        {"yyyymmdd", afternoon, "20261218"},
        {"yyyy_mm_dd", At(2026, 1, 5, 0, 0, 0), "2026_01_05"},
        {"dd-mmm-yyyy hh:mm:ss AM/PM", afternoon, "18-Dec-2026 01:07:09 PM"},
        {"dd/mm/yyyy h:nn:ss AM/PM", At(2026, 12, 18, 9, 3, 4), "18/12/2026 9:03:04 AM"},
        {"YYYYMMDD hh:nn:ss.zzz", afternoon, "20261218 13:07:09.123"},
        {"yyyyMMdd_hhmmss_", afternoon, "20261218_130709_"},
        {"hhnnsszzz", afternoon, "130709123"},
        {"yyyymmddhhnn", afternoon, "202612181307"},
        {"h:nn am/pm", afternoon, "1:07 pm"},
        {"h A/P", afternoon, "1 P"},
        {"h a/p", At(2026, 12, 18, 0, 0, 0), "12 a"},
        {"hh AMPM", afternoon, "01 PM"},
        {"hh:nn", afternoon, "13:07"},
        {"m/d/yy", afternoon, "12/18/26"},
        {"d mmm, ddd", At(2026, 3, 2, 0, 0, 0), "2 Mar, Mon"},
        {"dddd, d mmmm yyyy", afternoon, "Friday, 18 December 2026"},
        {"'Day' d \"at\" h 'am/pm'", afternoon, "Day 18 at 13 am/pm"},
        {"s.z", At(2026, 12, 18, 0, 0, 5, 7), "5.7"},
        {"c", afternoon, "18/12/2026 13:07:09"},
        {"c", At(2026, 12, 18, 0, 0, 0), "18/12/2026"},
        {"ddddd t", afternoon, "18/12/2026 13:07"},
        {"tt", afternoon, "13:07:09"},
        // Half a millisecond before midnight is midnight.
        {"yyyy-mm-dd hh:nn:ss.zzz", EncodeDate(2026, 12, 19) - 0.4 / 86400000,
         "2026-12-19 00:00:00.000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDateTime(c.format, c.when), c.text) << c.format;
    }
}

TEST(FormatDateTime, FixedSettingsForTheStandardTexts)
{
    // The 4th of July tells day-first from month-first order, and the single digits show the
    // padding with zeros.
    const TDateTime when = At(2026, 7, 4, 8, 9, 10);
    EXPECT_EQ(DateTimeToStr(when), "04/07/2026 08:09:10");
    // At exactly midnight the time is left out.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2026, 7, 4)), "04/07/2026");
    EXPECT_EQ(DateToStr(when), "04/07/2026");
    EXPECT_EQ(TimeToStr(when), "08:09:10");
    EXPECT_EQ(FormatDateTime("", when), "04/07/2026 08:09:10");
}

TEST(StrToDateTime, ReadsTheFixedShortDateAndLongTime)
{
    struct Case {
        const char* text;
        TDateTime value;
    };
    // Seconds may be missing and count as 0. With an AM/PM mark, 12 AM is hour 0 and 12 PM is hour
    // 12, while 1:07 pm becomes 13:07.
    const Case cases[] = {
        {"18/12/2026", EncodeDate(2026, 12, 18)},
        {"  8/2/2026 ", EncodeDate(2026, 2, 8)},
        {"18/12/2026 13:07:09", At(2026, 12, 18, 13, 7, 9)},
        {"18/12/2026 13:07", At(2026, 12, 18, 13, 7, 0)},
        {"18/12/2026 1:07 pm", At(2026, 12, 18, 13, 7, 0)},
        {"18/12/2026 12:00 AM", EncodeDate(2026, 12, 18)},
        {"18/12/2026 12:30:05 PM", At(2026, 12, 18, 12, 30, 5)},
        {"13:07:09", EncodeTime(13, 7, 9, 0)},
        {"29/2/2024", EncodeDate(2024, 2, 29)},
        // Before 1899-12-30 the time still runs forward from midnight.
        {"29/12/1899 06:00", -1.25},
    };
    for (const Case& c : cases) {
        // No row expects -99, so a call that reports success without storing a value fails the
        // next check.
        TDateTime v = -99;
        EXPECT_TRUE(TryStrToDateTime(c.text, v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        EXPECT_DOUBLE_EQ(StrToDateTime(c.text), c.value) << c.text;
    }
}

TEST(StrToDateTime, RefusesWhatIsNoDateOrTime)
{
    // The rows cover days and months that do not exist, hours that do not fit their mark (13 PM, 0
    // AM), an hour without minutes, a wrong separator, a five-digit year and text left over after
    // a valid value.
    for (const char* text : {"", "  ", "29/2/2026", "32/1/2026", "1/13/2026", "1/1/0", "24:00",
                             "12:60", "13:00 PM", "0:30 AM", "18/12/2026 x", "18/12/2026 13",
                             "18-12-2026", "13:07:09 later", "18/12/2026/1", "1/1/20261"}) {
        TDateTime v = 7;
        EXPECT_FALSE(TryStrToDateTime(text, v)) << text;
        EXPECT_EQ(v, 7) << text;  // left alone
        EXPECT_THROW(StrToDateTime(text), EConvertError) << text;
    }
    try {
        StrToDateTime("soon");
        ADD_FAILURE() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'soon' is not a valid date and time");
    }
}

TEST(StrToDateTime, TimeAlone)
{
    TDateTime v = 0;
    EXPECT_TRUE(TryStrToTime(" 6:05 ", v));
    EXPECT_DOUBLE_EQ(v, EncodeTime(6, 5, 0, 0));
    // A date in front is refused here, though TryStrToDateTime reads dates and times alike.
    EXPECT_FALSE(TryStrToTime("18/12/2026 06:05", v));
    EXPECT_FALSE(TryStrToTime("", v));
}
