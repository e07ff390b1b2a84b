#include "ui/lot/ReportTemplates.h"

#include "model/DeviceRecipe.h"
#include "platform/print/RawPrinter.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Strings.h"
#include "reports/StatsReportRows.h"

#include <cstring>
#include <exception>
#include <string>

namespace endlot {

namespace {

// Whether "Report" holds "<yyyymmddhhnn><tail>": the lot's report of that template is written.
bool ReportWritten(const std::string& tail)
{
    return !rtl::FindStampedFile("Report", "", tail, false).empty();
}

// Whether a report "Report\<yyyymmddhhnn><tail>" the folder refused is kept to be written.
bool ReportKept(const std::string& tail)
{
    const std::size_t named = std::strlen("Report\\yyyymmddhhnn") + tail.size();
    for (const std::string& path : statsrows::OwedLotReports::KeptPaths())
        if (path.size() == named && path.rfind("Report\\", 0) == 0 &&
            path.compare(path.size() - tail.size(), tail.size(), tail) == 0)
            return true;
    return false;
}

}  // namespace

void WriteTemplateReports(const TemplateReports& r)
{
    const auto box = [&r](const AnsiString& text, const AnsiString& caption) {
        if (r.box) r.box(text, caption);
    };
    if (!DirectoryExists("Report") && !ForceDirectories("Report"))
        box("Fail to create REPORT directory!!", "Report Manager");
    if (!DirectoryExists("Template") && !ForceDirectories("Template"))
        box("Fail to create TEMPLATE directory!!", "Report Manager");
    for (int n = 1; n <= 3; ++n) {
        const AnsiString templ = "Template\\ReportTemplate" + IntToStr(n) + ".txt";
        if (!FileExists(templ)) continue;
        AnsiString file;
        std::string body;
        try {
            // The lot number names the file: one that cannot is refused, never written elsewhere.
            const AnsiString tail = "_RPT" + IntToStr(n) + "_" + rtl::SafeFileName(r.lot) + ".txt";
            // An end of lot repeated after a kill once this report was written (or kept to be
            // written) writes it once: the repeat's minute would name the lot's second report.
            if (ReportWritten(tail) || ReportKept(tail)) continue;
            const AnsiString stamp =
                r.stamp.empty() ? FormatDateTime("yyyymmddhhnn", Now()) : r.stamp;
            file = "Report\\" + stamp + tail;
            // Line ends of either kind, split as the device recipe file is.
            const std::vector<AnsiString> lines = recipe::RecipeLines(rtl::ReadWholeFile(templ));
            const std::vector<AnsiString> parsed = r.parse ? r.parse(lines) : lines;
            for (const AnsiString& line : parsed) body += line + "\r\n";
        } catch (const std::exception& e) {
            box("Generic lot report " + IntToStr(n) + " not written: " + e.what(),
                "Generic Report File Management");
            continue;
        }
        try {
            rtl::WriteFileAtomic(file, body);
        } catch (const std::exception& e) {
            // The lot's filled report is all there is of it once the lot's counts are cleared:
            // kept whole on disk, it is written at the next lot start or end its folder takes.
            statsrows::OwedLotReports owed;
            const bool kept = owed.Keep("Report", file, body);
            box("Generic lot report " + IntToStr(n) + " not written: " + e.what() +
                    (kept ? ". It is kept and will be written once its folder takes it." : ""),
                "Generic Report File Management");
            continue;
        }
        if (r.written) r.written(file);
    }
}

void PrintReport(const AnsiString& file, const AnsiString& text, const AnsiString& printer,
                 const std::function<void(const AnsiString& text, const AnsiString& caption)>& box)
{
    const print::SendResult sent = print::RawPrinter::Send(printer, file, text + "\f");
    if (!sent && box)
        box("Generic report " + file + " not printed: " + sent.error,
            "Generic Report File Management");
}

}  // namespace endlot
