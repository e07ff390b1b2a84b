#pragma once
// What the bin-container scans and the bin-slip scans share: a link called only when bound
// (an unbound one answers its type's default) and a box with an OK button.
#include "dblink/BinBarcode.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Dialogs.h"
#include "station/MotionHold.h"

#include <cstdint>
#include <functional>
#include <utility>

class COtherRejectBinSorter;
class CVisionRejectBinSorter;

namespace binscans {

template <class F, class... A>
auto Call(const F& f, A&&... args) -> decltype(f(std::forward<A>(args)...))
{
    using R = decltype(f(std::forward<A>(args)...));
    if (!f) return R();
    return f(std::forward<A>(args)...);
}

inline int Box(const AnsiString& text, const AnsiString& caption, int icon = 0)
{
    return vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK | icon);
}

// The bag in this scan's hand until the scan returns (CBinBarcode::HoldBag); false when another
// scan, still waiting on its box, print or clear, has it. The machine is held meanwhile: a run
// started while the label or slip is with the printer would sort units into the bag that the
// clear after it then empties, counted nowhere.
class BagHold {
public:
    BagHold(CBinBarcode& bb, AnsiString bag)
        : motion_("the label and clear of bag " + bag),
          bb_(bb),
          bag_(std::move(bag)),
          held_(bb_.HoldBag(bag_))
    {
    }
    ~BagHold()
    {
        if (held_) bb_.ReleaseBag(bag_);
    }
    BagHold(const BagHold&) = delete;
    BagHold& operator=(const BagHold&) = delete;
    explicit operator bool() const { return held_; }

private:
    station::MotionHold motion_;
    CBinBarcode& bb_;
    AnsiString bag_;
    bool held_;
};

// What a scan does with the bag it names (CBinBarcode::BagScan): print its label and clear it,
// only clear it (its label is out), or leave it (already cleared, or another scan has it in hand).
enum class BagTurn { Label, ClearOnly, Leave };

// A label that was with the printer as the program ended, or whose printer took it but never
// ended the job, is printed again only when the operator says so (No is the default): one bag,
// one label. One the program ended before sending is printed.
inline BagTurn TakeBag(CBinBarcode& bb, const AnsiString& bag, std::uint32_t current,
                       int accumulated, const AnsiString& shown, const AnsiString& caption)
{
    switch (bb.BagScan(bag, current, accumulated)) {
        case CBinBarcode::BagStep::New:
        case CBinBarcode::BagStep::Begun:
            return BagTurn::Label;
        case CBinBarcode::BagStep::Labelled:
            return BagTurn::ClearOnly;
        case CBinBarcode::BagStep::Printing:
            return vcl::Dialogs::MessageBox(
                       "The label of bin " + shown +
                           " may not have come out: the program ended or the printer did not "
                           "end the job; its count was not cleared.\r\nPrint the label again?",
                       caption,
                       vcl::MB_YESNO | vcl::MB_ICONQUESTION | vcl::MB_DEFBUTTON2) == vcl::IDYES
                       ? BagTurn::Label
                       : BagTurn::ClearOnly;
        default:
            return BagTurn::Leave;
    }
}

// The bag's record made durable before its label or slip goes out; when it cannot be, the print
// is refused with a box (a kill during the print would leave no trace of the bag's label, and
// its rescan would print a second one). false: refused, the bag as it was.
// deliveryTold: the print is one of CBinBarcode's own, which tells when its job is with the
// printer (CBinBarcode::NoteBagPrinting).
inline bool RecordPrinting(CBinBarcode& bb, const AnsiString& bag, std::uint32_t current,
                           int accumulated, const AnsiString& caption, bool deliveryTold = true)
{
    if (bb.NoteBagPrinting(bag, current, accumulated, deliveryTold)) return true;
    bb.ForgetBag(bag);
    Box("The bag's record could not be stored in the settings file, so its label is not "
        "printed.\r\nPlease check the settings file's disk, then scan the bin again.",
        caption, vcl::MB_ICONERROR);
    return false;
}

// A scan's label (print null: no printer): the record, the print, the record of its outcome;
// false when it did not print (failed, or the refusal's box, has told why).
inline bool LabelBag(CBinBarcode& bb, const AnsiString& bag, std::uint32_t current, int accumulated,
                     BagTurn turn, const AnsiString& caption,
                     const std::function<void(const AnsiString&)>& condition,
                     const std::function<bool()>& print, const std::function<void()>& failed)
{
    if (!print || turn != BagTurn::Label) return true;
    if (!RecordPrinting(bb, bag, current, accumulated, caption)) {
        condition("Printing refused");
        return false;
    }
    condition("Printing...");
    if (print()) {
        bb.NoteBagPrinted(bag);
        return true;
    }
    bb.NoteBagNotPrinted(bag);
    failed();
    return false;
}

// The handheld scanner, the reject sorter and its bin scan switched on; the first that is not
// told in its box (caption "Other Reject Bin Scan" or "Vision Reject Bin Scan"), false.
bool RejectBinScanAllowed(bool scanner, bool vision, const COtherRejectBinSorter* other,
                          const CVisionRejectBinSorter* visionSorter);

}  // namespace binscans
