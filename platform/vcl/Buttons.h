#pragma once
#include "platform/vcl/StdCtrls.h"

namespace vcl {

enum TBitBtnKind {
    bkCustom,
    bkOK,
    bkCancel,
    bkHelp,
    bkYes,
    bkNo,
    bkClose,
    bkAbort,
    bkRetry,
    bkIgnore,
    bkAll
};

}  // namespace vcl

#include "platform/vcl/Graphics.h"

namespace vcl {

// A button with a picture. A Kind other than bkCustom gives the class library's caption,
// modal result, Default/Cancel and a standard icon; a bkClose button closes its form. The Glyph
// holds NumGlyphs pictures of equal width side by side, as there: up, disabled, clicked (while
// pressed) and down; a state without its own picture shows the up one.
class TBitBtn : public TButton {
public:
    explicit TBitBtn(TComponent* owner);

    TBitBtnKind Kind() const { return kind_; }
    void setKind(TBitBtnKind kind);
    TBitmap* Glyph() { return &glyph_; }
    int NumGlyphs() const { return numGlyphs_; }
    void setNumGlyphs(int n);

    void Click() override;

private:
    // The icon of the glyph's pictures; the clicked one while the button is held pressed.
    void ApplyGlyph(bool pressed = false);
    TBitBtnKind kind_ = bkCustom;
    TBitmap glyph_;
    int numGlyphs_ = 1;
};

}  // namespace vcl

class QToolButton;

namespace vcl {

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A tool-bar button. Flat buttons show their edge only under the mouse. Buttons with the same
// non-zero GroupIndex on one parent form a group: a click holds the button Down and releases the
// one that was; a click on the Down button releases it only when AllowAllUp (shared by the whole
// group). With GroupIndex 0 a button is never Down. Setting Down from code fires nothing and
// follows the same rules (a Down button of a group that does not AllowAllUp stays down). The
// operator's click applies the group rules and fires OnClick; Click() from code fires OnClick
// alone, as there. The Glyph is shown beside the caption as Layout says.
class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(TComponent* owner);

    bool Flat() const { return flat_; }
    void setFlat(bool on);
    int GroupIndex() const { return groupIndex_; }
    void setGroupIndex(int index);
    bool Down() const { return down_; }
    void setDown(bool down);
    bool AllowAllUp() const { return allowAllUp_; }
    void setAllowAllUp(bool on);
    TBitmap* Glyph() { return &glyph_; }
    TButtonLayout Layout() const { return layout_; }
    void setLayout(TButtonLayout layout);

protected:
    void ApplyCaption() override;

private:
    QToolButton* Button() const;
    void OperatorClick();
    void ApplyDown();
    void ApplyGlyph();
    // The other buttons of this one's group.
    std::vector<TSpeedButton*> Group() const;
    TBitmap glyph_;
    TButtonLayout layout_ = blGlyphLeft;
    int groupIndex_ = 0;
    bool flat_ = false;
    bool down_ = false;
    bool allowAllUp_ = false;
};

}  // namespace vcl
