// A report template from a file on disk through the three providers the machine data's reports
// ask (its own variables, the error log's, and the main window's lot, PLC and clock variables):
// whatever the template holds (names, DB addresses, "DATETIME_" patterns, BCD and S5TIME words,
// unbalanced marks), the fill never raises, keeps one output line per template line, returns a
// line without "&&" unchanged, and leaves the PLC manager's hold mode off.
#include "plc/PLCManager.h"
#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/StringList.h"
#include "reports/MachineData.h"
#include "reports/MachineErrorLog.h"
#include "reports/ReportParser.h"
#include "reports/ReportVariableLists.h"
#include "sim/softplc/Config.h"
#include "tests/fuzz/support/FuzzHome.h"
#include "tests/fuzz/support/FuzzInput.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

struct World {
    World() : image(plc32::Image::CreatePrivate(softplc::Config::Defaults().layout)), scoped(image)
    {
        for (int db : {12, 59, 161, 162, 163}) CPLCManager::GetInstance()->AddDataBlock(db);
        // The counters hold every byte value somewhere, so BCD and S5TIME see odd nibbles.
        {
            plc32::Image::Lock lock(*image);
            auto bytes = image->Bytes('D', 12);
            for (size_t i = 0; i < bytes.size() && i < 256; ++i)
                bytes[i] = std::uint8_t(i * 37 + 11);
        }
        data = CMachineData::GetInstance();
        lists.Links.LotNo = [] { return AnsiString(" L&&1 "); };
        lists.Links.TotalOutput = [] { return 39; };
    }
    std::shared_ptr<plc32::Image> image;
    plc32::test::ScopedImage scoped;
    CMachineData* data = nullptr;
    CReportVariableLists lists;
};

World* g_world = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    g_world = new World();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 4096) return 0;  // each error-log variable runs seven statements
    const std::string text = kvfuzz::Text(data, size);
    TStringList lines;
    lines.setText(text);
    CMachineData* md = g_world->data;
    CReportParser parser(md, &lines);
    parser.AddVariableProvider(md->GetErrorLog());
    parser.AddVariableProvider(&g_world->lists);
    TStringList* out = nullptr;
    try {
        out = parser.Generate();
    } catch (...) {
        kvfuzz::Fail("a template raised out of the report engine", text);
    }
    kvfuzz::Check(out != nullptr, "a template with lines gave no report");
    kvfuzz::Check(out->Count() == lines.Count(), "the report lost or added lines", text);
    for (int i = 0; i < lines.Count(); ++i)
        if (lines[i].find("&&") == AnsiString::npos)
            kvfuzz::Check(out->Strings(i) == lines[i], "plain text changed", lines[i]);
    kvfuzz::Check(!CPLCManager::GetInstance()->HoldMode, "hold mode left on after a template");
    return 0;
}
