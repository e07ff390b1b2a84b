#pragma once
// The end of a lot's reports from the report templates, as both programs write them: each of
// "Template\ReportTemplate1.txt" to "3.txt" that exists, its variables filled by the caller's
// parser, written whole under "Report" as "<yyyymmddhhnn>_RPT<n>_<lot>.txt".
#include "platform/rtl/Types.h"

#include <functional>
#include <vector>

namespace endlot {

struct TemplateReports {
    AnsiString lot;
    // The template's lines with their variables filled (none: as the template has them).
    std::function<std::vector<AnsiString>(const std::vector<AnsiString>& lines)> parse;
    std::function<void(const AnsiString& text, const AnsiString& caption)> box;
    // Each report once written (the print offer).
    std::function<void(const AnsiString& file)> written;
    // The names' <yyyymmddhhnn>: the lot's end as its close kept it, so that a close completed
    // after a restart writes its reports over those it may have written already; empty: now.
    AnsiString stamp;
};

// A folder that cannot be made and a report that cannot be written are told; the lot still ends.
void WriteTemplateReports(const TemplateReports& reports);

// A report confirmed in the print dialog: its text to the printer chosen there as one job, the
// report's file name its title, a form feed ending its last page. A printer that does not take
// the job is told through box ("Generic Report File Management"); the lot still ends.
void PrintReport(const AnsiString& file, const AnsiString& text, const AnsiString& printer,
                 const std::function<void(const AnsiString& text, const AnsiString& caption)>& box);

}  // namespace endlot
