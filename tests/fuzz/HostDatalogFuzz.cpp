// A side of the host file link fed the testers' datalog headers, unit records and bin summaries
// as a tester would send them: whatever the bytes, the side writes only its two lot files, every
// waiting unit record keeps its unit number beside it, and it never counts more units than it
// was given or writes more lines than it counted. Input: lines of a kind letter (H header, R unit
// record, S summary), the tester (0, 1 or 2) and the text, "\t" standing for a line break inside.
#include "hostlink/HostFileLink.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "tests/fuzz/support/FuzzHome.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

void CheckLotFolder()
{
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(kvfuzz::Home()) / "Orvonet")) {
        const std::string name = e.path().filename().string();
        kvfuzz::Check(name == "lot.M" || name == "lot.txt", "a file beside the lot files", name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kvfuzz::EnterHome();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kvfuzz::ClearRegistry();
    std::error_code ec;
    fs::remove_all(fs::path(kvfuzz::Home()) / "Orvonet", ec);
    COrvoNet side("1", "\\Software\\Velmarke\\Kavron\\Orvonet", 0, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    side.ActivateOrvoNet = true;
    side.StoreDatalogHeader = true;
    side.FilenameDatalog = "lot.M";
    side.FilenameProtocol = "lot.txt";
    side.SampleInterval = 2;
    side.SampleLimitSize = 5;
    int records = 0, ops = 0;
    for (const AnsiString& line : rtl::SplitLines(kvfuzz::Text(data, size))) {
        if (line.size() < 2 || ++ops > 64) continue;
        const int tester = line[1] - '0';
        AnsiString text = line.substr(2);
        for (char& c : text)
            if (c == '\t') c = '\n';
        switch (line[0]) {
            case 'H':
                side.LogDatalogHeader(text, tester);
                break;
            case 'R':
                ++records;
                side.LogDatalog(text, tester);
                break;
            default:
                side.LogSummary(text, tester);
                break;
        }
        kvfuzz::Check(side.PendingRecords1.size() == side.PendingNumbers1.size() &&
                          side.PendingRecords2.size() == side.PendingNumbers2.size(),
                      "a waiting unit record without its number");
        kvfuzz::Check(side.TestedUnitCount <= records, "more units counted than records given");
        kvfuzz::Check(side.LinesDatalog <= side.TestedUnitCount && side.LinesDatalog <= 5,
                      "more unit lines than sampled units");
        CheckLotFolder();
    }
    return 0;
}
