/*
 * Builds the opening of an error line and takes such lines apart again, once for the error window
 * and once for the history review. Both readers start at the marker, because the time before it
 * holds colons too.
 */
#include "ui/main/ErrorLine.h"

#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

namespace {

constexpr const char* kMarker = "@# : ";
constexpr size_t kMarkerLength = 5;
constexpr const char* kReviewMarker = "@# :";
constexpr size_t kReviewMarkerLength = 4;
// In "@# : 1234 : Link : Text" the colon behind the number is at 10 from the "@", so a search from
// 11 finds the one behind the category.
constexpr size_t kDescriptionSearchOffset = 11;

}  // namespace

AnsiString ErrorLineStamp() { return DateToStr(Date()) + " " + TimeToStr(Time()) + kMarker; }

bool ReadSelectedErrorLine(const AnsiString& line, AnsiString& numberText, AnsiString& rest,
                           int& number)
{
    const size_t marker = line.find(kMarker);
    if (marker == AnsiString::npos) return false;
    const AnsiString behind = line.substr(marker + kMarkerLength);
    const size_t split = behind.find(" : ");
    numberText = behind.substr(0, split);
    // Without a second separator the whole remainder is the number text and rest is empty. Both
    // are filled even when the number then fails to convert.
    rest = split == AnsiString::npos ? AnsiString() : behind.substr(split + 3);
    return TryStrToInt(Trim(numberText), number);
}

bool ReadReviewLine(const AnsiString& line, int& number, AnsiString& description)
{
    const size_t marker = line.find(kReviewMarker);
    if (marker == AnsiString::npos) return false;
    const size_t numberStart = marker + kReviewMarkerLength;
    const size_t numberEnd = line.find(':', numberStart);
    const size_t length =
        numberEnd == AnsiString::npos ? AnsiString::npos : numberEnd - numberStart;
    if (!TryStrToInt(Trim(line.substr(numberStart, length)), number)) return false;
    const size_t colon = line.find(':', marker + kDescriptionSearchOffset);
    // Keeps the blank behind the colon; a line too short for the search gives an empty
    // description.
    description = colon == AnsiString::npos ? AnsiString() : line.substr(colon + 1);
    return true;
}
