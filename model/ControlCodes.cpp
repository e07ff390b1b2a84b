#include "model/ControlCodes.h"

namespace controlcodes {

namespace {

bool IsLetter(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool IsLetterOrDigit(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return IsLetter(c) || (u >= '0' && u <= '9');
}

// The character at i, or none beyond the end: a test on none matches nothing.
template <class Test>
bool At(const AnsiString& text, size_t i, Test test)
{
    return i < text.size() && test(text[i]);
}

}  // namespace

bool IsValidCombination(const AnsiString& text)
{
    // Upper case changes nothing the tests below see: they take letters of either case.
    bool letterAfterHash = false;
    bool alnumTwoOn = false;
    bool alnumThreeOn = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '#') continue;
        letterAfterHash = letterAfterHash || At(text, i + 1, IsLetter);
        alnumTwoOn = alnumTwoOn || At(text, i + 2, IsLetterOrDigit);
        alnumThreeOn = alnumThreeOn || At(text, i + 3, IsLetterOrDigit);
    }
    return letterAfterHash && alnumTwoOn && !alnumThreeOn;
}

void AppendIfCommanded(AnsiString& codes, const AnsiString& command, const AnsiString& combination)
{
    if (!command.empty() && codes.find(command) != AnsiString::npos) codes += combination;
}

}  // namespace controlcodes
