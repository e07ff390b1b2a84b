/*
 * Keeps a byte image of one soft PLC data block and moves it to and from the PLC in whole words.
 * The length is either fixed at construction or learned by the first successful read, and until it
 * is known both writes refuse. The index limits follow from that length, so they are recomputed
 * whenever it changes. Address texts are parsed separately, without touching an image.
 */
#include "plc/PLCDataBlock.h"

#include "core/Exception.h"
#include "platform/plc32/Plc32.h"
#include "platform/rtl/Strings.h"

#include <algorithm>

namespace {

constexpr int kInvalidDBCode = 101;
constexpr int kIndexCode = 103;

}  // namespace

CPLCDataBlock::CPLCDataBlock(int dbNumber, int maxWords, unsigned fixedWords)
    : DBNumber(dbNumber), MaxWords(std::max(maxWords, 0))
{
    if (dbNumber == 0)
        KV_THROW_EEXCEPTION(kInvalidDBCode, 0,
                            "CPLCDataBlock.InvalidDBNumber [DB" + IntToStr(dbNumber) + "]",
                            "CPLCDataBlock::CPLCDataBlock");
    // A fixed length is cut to MaxWords; 0 leaves the length to be learned, with the image sized
    // for MaxWords meanwhile.
    LengthWords = int(std::min<unsigned>(unsigned(MaxWords), fixedWords));
    Buffer.assign(size_t(LengthWords != 0 ? LengthWords : MaxWords) * 2, 0);
    ComputeLimits();
}

CPLCDataBlock::~CPLCDataBlock() = default;

void CPLCDataBlock::ComputeLimits()
{
    // Highest start index at which a value of each width still fits: 10 words give 19, 18 and 16.
    // With length 0 all three are negative, so no index passes.
    MaxByteIndex = 2 * LengthWords - 1;
    MaxWordIndex = 2 * LengthWords - 2;
    MaxDwordIndex = 2 * LengthWords - 4;
}

bool CPLCDataBlock::Read()
{
    if (Buffer.empty()) return false;
    if (LengthWords == 0) {
        // Learn the length; the image has room for MaxWords, and ReadDB never delivers more.
        LengthWords = MaxWords;
        LastResult = ReadDB(DBNumber, Buffer.data(), &LengthWords, 0);
        // Back to 0, or the next Read would take MaxWords for the learned length.
        if (LastResult == 0) LengthWords = 0;  // still to be learned
        ComputeLimits();
        if (LengthWords == 0) return false;
    }
    LastResult = ReadVals('D', 0, DBNumber, LengthWords, Buffer.data());
    return LastResult != 0;
}

bool CPLCDataBlock::Write()
{
    if (LengthWords == 0 || Buffer.empty()) return false;
    LastResult = WriteVals('D', 0, DBNumber, LengthWords, Buffer.data());
    return LastResult != 0;
}

bool CPLCDataBlock::WriteRange(int address, int bytes)
{
    if (LengthWords == 0 || Buffer.empty() || address < 0 || bytes <= 0 ||
        address + bytes > 2 * LengthWords) {
        return false;
    }
    // Odd ends widen to whole words: address 3 with 2 bytes sends words 1 and 2, so bytes 2 and 5
    // go out too, as the image holds them.
    const int first = address / 2;
    const int last = (address + bytes - 1) / 2;
    LastResult = WriteVals('D', first, DBNumber, last - first + 1, Buffer.data() + 2 * first);
    return LastResult != 0;
}

namespace {
// By width: the letter of the S7 address and the accessor's name.
const char kWidthLetter[] = {'B', 'W', 'D', 'X'};
const char* const kWidthName[] = {"Byte", "Word", "Dword", "Bit"};
}  // namespace

void CPLCDataBlock::RaiseOutside(int address, int highest, bool set, PLCWidth width,
                                 EnumPLCBit mask) const
{
    const AnsiString get = set ? "Set" : "Get";
    const char letter = kWidthLetter[int(width)];
    AnsiString message = "CPLCDataBlock." + get + "DB" + letter + ".Index [DB" +
                         IntToStr(DBNumber) + ".DB" + letter + IntToStr(address);
    // A bit is shown by its mask's value, not its position.
    if (width == PLCWidth::Bit) message += "," + IntToStr(int(mask));
    KV_THROW_EEXCEPTION(kIndexCode, highest, message + "]",
                        "CPLCDataBlock::" + get + "Data" + kWidthName[int(width)]);
}

bool CPLCDataBlock::ParseAddress(const AnsiString& text, char& type, int& dbNumber, uint8_t& mask,
                                 int& address)
{
    // Cleared first and filled only once the text has passed, so a refused text leaves all four at
    // zero.
    type = 0;
    dbNumber = 0;
    mask = 0;
    address = 0;
    const AnsiString t = UpperCase(Trim(text));
    // "DB3.DBX4.2" has its first dot at 3, giving block 3; the rest gives type X, address 4 and
    // mask 4. A dot before position 3 leaves no digits for the number.
    const size_t dot = t.find('.');
    if (t.compare(0, 2, "DB") != 0 || dot == AnsiString::npos || dot < 3) return false;
    int db = 0;
    if (!TryStrToInt(t.substr(2, dot - 2), db) || db == 0) return false;
    const AnsiString rest = t.substr(dot + 1);
    if (rest.size() < 3 || rest.compare(0, 2, "DB") != 0) return false;
    const char letter = rest[2];
    const AnsiString part = rest.substr(3);
    const size_t bitDot = part.find('.');
    int value = 0;
    switch (letter) {
        case 'B':
        case 'W':
        case 'D':
            if (bitDot != AnsiString::npos || !TryStrToInt(part, value)) return false;
            address = value;
            break;
        case 'X': {
            if (bitDot == AnsiString::npos || part.find('.', bitDot + 1) != AnsiString::npos)
                return false;
            int bit = 0;
            if (!TryStrToInt(part.substr(0, bitDot), value) ||
                !TryStrToInt(part.substr(bitDot + 1), bit) || bit < 0 || bit > 7)
                return false;
            address = value;
            mask = uint8_t(1 << bit);
            break;
        }
        default:
            return false;
    }
    type = letter;
    dbNumber = db;
    return true;
}
