// The bags a scan has labelled or cleared, kept under the scanner's key ("Bags": one value a bag,
// "<step>;<current>;<accumulated>") so that a program started again after a kill knows them.
#include "dblink/BinBarcode.h"

#include "platform/registry/RegistryRecord.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Strings.h"

#include <string_view>
#include <vector>

namespace {

const AnsiString kBagsKey = AnsiString(CBinBarcode::RegistryKey) + "\\Bags";

char StepLetter(CBinBarcode::BagStep step)
{
    switch (step) {
        case CBinBarcode::BagStep::Cleared:
            return 'C';
        case CBinBarcode::BagStep::Labelled:
            return 'L';
        case CBinBarcode::BagStep::Begun:
            return 'B';
        case CBinBarcode::BagStep::Printing:
            return 'P';
        default:
            return '\0';
    }
}

CBinBarcode::BagStep StepOf(char letter)
{
    switch (letter) {
        case 'C':
            return CBinBarcode::BagStep::Cleared;
        case 'L':
            return CBinBarcode::BagStep::Labelled;
        case 'B':
            return CBinBarcode::BagStep::Begun;
        case 'P':
            return CBinBarcode::BagStep::Printing;
        default:
            return CBinBarcode::BagStep::New;
    }
}

}  // namespace

void CBinBarcode::LoadBags()
{
    if (bagsLoaded_) return;
    bagsLoaded_ = true;
    registry::WithKey(registry::HKEY_LOCAL_MACHINE, kBagsKey, [this](registry::TRegistry& r) {
        std::vector<AnsiString> names;
        r.GetValueNames(names);
        for (const AnsiString& name : names) {
            if (r.GetDataType(name) != registry::rdString) continue;
            const AnsiString text = r.ReadString(name);
            // A value that does not read is no bag: the scan then takes the bag as new.
            const auto first = text.find(';');
            const auto second = first == AnsiString::npos ? first : text.find(';', first + 1);
            if (first != 1 || second == AnsiString::npos) continue;
            Bag b;
            b.step = StepOf(text[0]);
            const int current = StrToIntDef(text.substr(2, second - 2), -1);
            if (b.step == BagStep::New || current < 0) continue;
            b.current = uint32_t(current);
            b.accumulated = StrToIntDef(text.substr(second + 1), 0);
            bags_[name] = b;
        }
    });
}

bool CBinBarcode::StoreBag(const AnsiString& bag, bool durable)
{
    const auto it = bags_.find(bag);
    const bool written =
        registry::WithKey(registry::HKEY_LOCAL_MACHINE, kBagsKey, [&](registry::TRegistry& r) {
            if (it == bags_.end() || it->second.step == BagStep::New) {
                if (r.ValueExists(bag)) r.DeleteValue(bag);
                return;
            }
            const Bag& b = it->second;
            r.WriteString(bag, AnsiString(1, StepLetter(b.step)) + ";" + std::to_string(b.current) +
                                   ";" + std::to_string(b.accumulated));
        });
    return written && (!durable || registry::Store::MakeDurable());
}

void CBinBarcode::ForgetAllBags()
{
    LoadBags();
    std::vector<AnsiString> names;
    for (const auto& [name, bag] : bags_) names.push_back(name);
    bags_.clear();
    for (const AnsiString& name : names) StoreBag(name, false);
}

CBinBarcode::BagStep CBinBarcode::BagScan(const AnsiString& bag, uint32_t current, int accumulated)
{
    LoadBags();
    const auto it = bags_.find(bag);
    if (it == bags_.end()) return BagStep::New;
    Bag& b = it->second;
    if (b.inHand) return BagStep::InHand;
    // An empty bag's clear moves neither count: any unit in it since makes it a new bag.
    const bool emptyCleared = b.step == BagStep::Cleared && b.current == 0;
    if (current >= b.current && accumulated == b.accumulated && !(emptyCleared && current > 0))
        return b.step;
    // The counts moved on from the bag the step was for: a new bag.
    bags_.erase(it);
    StoreBag(bag, false);
    return BagStep::New;
}

bool CBinBarcode::NoteBagPrinting(const AnsiString& bag, uint32_t current, int accumulated,
                                  bool deliveryTold)
{
    LoadBags();
    // Printing before the job is with the printer would make a kill here ask the operator about
    // a label that never went out; its default, No, would leave the bag without one.
    bags_[bag] = Bag{deliveryTold ? BagStep::Begun : BagStep::Printing, current, accumulated, true};
    printingBag_ = deliveryTold ? bag : AnsiString();
    return StoreBag(bag, true);
}

void CBinBarcode::NoteBagDelivered()
{
    const auto it = bags_.find(printingBag_);
    if (printingBag_.empty() || it == bags_.end() || it->second.step != BagStep::Begun) return;
    it->second.step = BagStep::Printing;
    // From here the label may come out: a kill must leave the question, not a second label. A
    // store that cannot be made durable now leaves only that (the label is already out).
    StoreBag(printingBag_, true);
}

bool CBinBarcode::BagClear(const AnsiString& bag, char& letter, int& value)
{
    if (bag.size() < 2 || bag.size() > 5 ||
        std::string_view("SRVHM").find(bag[0]) == std::string_view::npos)
        return false;
    value = 0;
    for (size_t i = 1; i < bag.size(); ++i) {
        if (bag[i] < '0' || bag[i] > '9') return false;
        value = 10 * value + (bag[i] - '0');
    }
    letter = bag[0];
    return true;
}

bool CBinBarcode::NoteBagPrinted(const AnsiString& bag)
{
    if (bag == printingBag_) printingBag_.clear();
    const auto it = bags_.find(bag);
    if (it == bags_.end()) return true;
    it->second.step = BagStep::Labelled;
    it->second.inHand = false;
    // The mark first: a power cut between the two leaves a bag whose label is out either way.
    char letter = 0;
    int value = 0;
    if (OnBagLabelled && BagClear(bag, letter, value))
        OnBagLabelled(letter, value, it->second.current);
    // Not durable, a kill now would leave the bag Printing: its rescan would ask the operator
    // about a label that did come out.
    return StoreBag(bag, true);
}

void CBinBarcode::NoteBagNotPrinted(const AnsiString& bag)
{
    NoteBagNotPrinted(bag, lastJobReachedPrinter_);
}

void CBinBarcode::NoteBagNotPrinted(const AnsiString& bag, bool reachedPrinter)
{
    if (bag == printingBag_) printingBag_.clear();
    const auto it = bags_.find(bag);
    if (!reachedPrinter || it == bags_.end()) return ForgetBag(bag);
    it->second.inHand = false;
    if (it->second.step == BagStep::Begun) {
        // Opened but not told delivered: part of the job may be with the printer.
        it->second.step = BagStep::Printing;
        StoreBag(bag, true);
    }
}

void CBinBarcode::ForgetBag(const AnsiString& bag)
{
    if (bag == printingBag_) printingBag_.clear();
    LoadBags();
    bags_.erase(bag);
    StoreBag(bag, false);
}

bool CBinBarcode::NoteBagCleared(const AnsiString& bag, uint32_t current, int accumulated)
{
    LoadBags();
    // An empty bag (a reject bin whose full limit is 0) is labelled too; its repeat is left
    // until a unit goes in (BagScan).
    bags_[bag] = Bag{BagStep::Cleared, current, accumulated, false};
    // The clear went out: a kill must not bring back the step before it.
    return StoreBag(bag, true);
}

bool CBinBarcode::BagCleared(const AnsiString& bag)
{
    LoadBags();
    const auto it = bags_.find(bag);
    return it != bags_.end() && it->second.step == BagStep::Cleared;
}
