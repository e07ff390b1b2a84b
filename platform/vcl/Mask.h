#pragma once
#include "platform/vcl/StdCtrls.h"

#include <vector>

// Edit masks in the class library's language: "mask;save;blank", for example "!99/99/0000;1;_".
//
//   0  digit, required        9  digit, optional        #  digit or + or -, optional
//   L  letter, required       l  letter, optional
//   A  letter or digit, req.  a  letter or digit, optional
//   C  any character, req.    c  any character, optional
//   >  upper case from here   <  lower case from here   <> no case change from here
//   \  the next character is a literal     _  a literal blank
//   !  blanks are trimmed at the front instead of the end (only for the stored text)
//   anything else (including : and /) is a literal.
// The second field "0" stores the text without the literals (anything else keeps them); the
// third is the character shown in positions not filled (default '_').
//
// EditText is what the field shows. Text is the stored form: with or without the literals, an
// empty position read as a blank, except that a blank character that is a digit or letter the
// position accepts (the "0" of "9999;1;0") reads as that character: the field shows "0012" and
// reads "0012", so such fields always read as numbers. Without literals, trailing blanks (leading
// with '!') are dropped. A number written into a left-to-right digit field should be formatted to
// its full width ("0012"): "12" fills the first two positions and the field shows "1200", as there.
namespace vcl {

class TEditMask {
public:
    TEditMask() = default;
    explicit TEditMask(const AnsiString& mask);

    const AnsiString& Mask() const { return mask_; }
    bool IsMasked() const { return !slots_.empty(); }
    bool SaveLiterals() const { return save_; }
    char BlankChar() const { return blank_; }
    // Characters of the edit text.
    int Length() const { return int(slots_.size()); }

    AnsiString EditText() const;
    void setEditText(const AnsiString& text);
    AnsiString Text() const;
    void setText(const AnsiString& text);

    bool IsLiteral(int pos) const;
    // Whether the input position pos takes character c (before case conversion).
    bool Accepts(int pos, char c) const;
    // The first input position at or after pos (Length() when none) / before pos (-1).
    int NextInput(int pos) const;
    int PrevInput(int pos) const;
    // Puts a typed character into input position pos, with the case rule; false when refused.
    bool Type(int pos, char c);
    void Erase(int pos);
    // Positions start .. end-1 are digit inputs whose blank reads as a digit ("9999;1;0"): a
    // number typed over them is right-aligned, as a calculator takes it.
    bool IsNumberRun(int start, int end) const;
    // Shifts the run's digits one to the left and puts c last; false when the run is full (its
    // first position filled) or c is no digit.
    bool ShiftIn(int start, int end, char c);
    // Every required position is filled.
    bool Complete() const;

private:
    enum CaseRule { keepCase, upperCase, lowerCase };
    struct Slot {
        bool literal = false;
        char ch = ' ';  // the literal, or the mask character of an input position
        CaseRule caseRule = keepCase;
    };
    struct Cell {
        bool filled = false;
        char ch = ' ';
    };
    char Stored(int pos) const;
    bool BlankIsValue(int pos) const;
    bool Fill(int pos, char c);

    AnsiString mask_;
    std::vector<Slot> slots_;
    std::vector<Cell> cells_;
    bool save_ = true;
    char blank_ = '_';
    bool reverse_ = false;
};

class TMaskEdit : public TCustomEdit {
public:
    explicit TMaskEdit(TComponent* owner);

    const AnsiString& EditMask() const { return mask_.Mask(); }
    // Keeps the current Text, re-read through the new mask.
    void setEditMask(const AnsiString& mask);
    bool IsMasked() const { return mask_.IsMasked(); }

    AnsiString EditText() const;
    void setEditText(const AnsiString& text);
    AnsiString Text() const override;
    void setText(const AnsiString& text) override;
    // Every required position is filled (the form decides what to do when not).
    bool ValidateEdit() const { return !mask_.IsMasked() || mask_.Complete(); }

private:
    friend class MaskLineEdit;
    void Display(int cursor);
    TEditMask mask_;
};

}  // namespace vcl
