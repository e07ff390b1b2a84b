// Scanned reel-label texts against every label layout's Parse: never a fault, the label string is
// the text (trimmed by the layouts that trim), a clone compares equal to its original, and a valid
// QX, DO or VS label built again from its components compares equal to what was read.
#include "links/scan/BarcodeLabel.h"
#include "links/scan/BarcodeLabelFixed.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

template <class Label>
void Check(const std::string& text, bool trims = true)
{
    Label label;
    label.Parse(text);
    kvfuzz::Check(label.GetLabelString() == (trims ? labeltext::Trim(text) : AnsiString(text)),
                  "the label string is not the text", text);
    std::unique_ptr<ICloneable> copy(label.Clone());
    auto* same = dynamic_cast<IBarcodeLabel*>(copy.get());
    kvfuzz::Check(same && label.operator==(*same), "a clone differs from its original", text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Check<CBarcodeLabelQX>(text);
    Check<CBarcodeLabelQX2D>(text);
    Check<CBarcodeLabelDO>(text);
    Check<CBarcodeLabelVS>(text, false);
    Check<CBarcodeLabelVSMLK>(text, false);
    CBarcodeLabelDO fixed;
    fixed.Parse(text);
    if (fixed.IsValid()) {
        CBarcodeLabelDO built;
        built.Compose(fixed.GetProductNo(), fixed.GetQuantity(), fixed.GetGrouping(),
                      fixed.GetLotID(), "", fixed.GetDateCode());
        kvfuzz::Check(built.operator==(fixed), "a DO label built from its fields differs", text);
    }
    CBarcodeLabelVS record;
    record.Parse(text);
    if (record.IsValid()) {
        CBarcodeLabelVS built;
        built.Compose(record.GetProductNo(), record.GetQuantity(), record.GetGrouping(), "");
        kvfuzz::Check(built.operator==(record), "a VS label built from its fields differs", text);
    }
    CBarcodeLabelQX read;
    read.Parse(text);
    if (read.IsValid()) {
        CBarcodeLabelQX built;
        built.Compose(read.GetProductNo(), read.GetQuantity(), read.GetGrouping(), read.GetLotID(),
                      read.GetBatchNo(), "");
        kvfuzz::Check(built.operator==(read), "a label built from its fields differs", text);
    }
    return 0;
}
