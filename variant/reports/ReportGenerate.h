#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/Forms.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vcl {
class TButton;
class TComboBox;
class TDateTimePicker;
class TEdit;
class TMemo;
class TPageControl;
class TSaveDialog;
class TTabSheet;
}  // namespace vcl
class CReportParser;
namespace vcl::design {
template <class F>
class Row;
}  // namespace vcl::design

// The variant program's "Report Generator" window: error frequencies by error type, by category,
// by collet group and for one collet, the machine statistics and the daily statistics, each over
// whole days from its page's From day to its To day, built from short templates that the machine
// data and the error log fill. A report is shown on the page "Result" and may be saved as text.
// Created once at start-up, minimised, and kept for the whole run; GUI thread only. It has no
// access check of its own.
class TfrmReportGenerate : public vcl::TForm {
public:
    explicit TfrmReportGenerate(vcl::TComponent* owner);
    ~TfrmReportGenerate() override;

    static constexpr int kReports = 6;

    vcl::TButton* btnClose;
    vcl::TButton* btnSave;
    vcl::TPageControl* pageReport;
    std::array<vcl::TTabSheet*, kReports> tabReport{};  // tabReport1 to tabReport6
    vcl::TTabSheet* tabReportResult;
    vcl::TComboBox* cbErrorType;
    vcl::TComboBox* cbCategory;
    vcl::TEdit* txtColletNo;
    std::array<vcl::TDateTimePicker*, kReports> RptDateFrom{}, RptDateTo{};
    std::array<vcl::TButton*, kReports> btnGenerateRpt{};
    vcl::TMemo* memoResult;
    vcl::TSaveDialog* SaveDialog;

    void FormActivate(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    void btnSaveClick(vcl::TObject* Sender);
    // Report 1 to 6 of its page.
    void btnGenerateClick(int report);
    void btnGenerateRpt5Click(vcl::TObject* Sender);
    void btnGenerateRpt6Click(vcl::TObject* Sender);

    bool CheckDateRange(const AnsiString& caption, TDateTime fromDate, TDateTime toDate);
    // The period of page 1 to 6: the start of its From day to the end of its To day.
    std::pair<TDateTime, TDateTime> Period(int page) const;

    // A report as it is built: its title lines, which are written as they stand, and the lines
    // whose variables are filled.
    struct Report {
        std::vector<AnsiString> title;
        std::vector<AnsiString> body;
    };
    enum class Export { ErrorType, Category, Statistics };
    // The report of page 1 to 6, or of an export, with the current choices.
    Report Template(int report) const;
    // Reports 1 to 4 (error type, category, collet group, collet number) over the period.
    Report ErrorTemplate(int report, TDateTime from, TDateTime to) const;
    // The lines joined by CR LF, after each one or between them.
    static AnsiString Joined(const std::vector<AnsiString>& lines, bool crLfAfterEach);
    static void Box(const AnsiString& text, const AnsiString& caption, int icon = 0);
    Report ExportTemplate(Export which) const;

private:
    void BuildDesign();
    // The rows both programs' designs begin with: Close, Save, the pages, the error-type and
    // category boxes and the collet number.
    std::vector<vcl::design::Row<TfrmReportGenerate>> CommonDesignRows();
    // Sets the filters of the report's period and choices and fills it; null when there is no
    // machine data.
    std::vector<AnsiString> Build(const Report& report, std::uint8_t errorType, TDateTime from,
                                  TDateTime to);
    // Parses lines with the filter set to the period and type.
    std::vector<AnsiString> Parse(const std::vector<AnsiString>& lines, std::uint8_t errorType,
                                  TDateTime from, TDateTime to);
    // Writes the text whole under the name (a temporary file renamed over it); false after the
    // box that names the file.
    bool WriteWhole(const AnsiString& path, const AnsiString& text, const AnsiString& caption);
    std::unique_ptr<CReportParser> ReportParser;
};

extern TfrmReportGenerate* frmReportGenerate;
