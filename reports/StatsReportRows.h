#pragma once
// The statistics rows' columns and their binding, one row per statement: the lot row of
// StatsReport, which both programs write alike, and the row type the hour and day rows share.
#include "platform/db/Query.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace statsrows {

constexpr const char* kLotInsert[] = {
    "INSERT INTO StatsReport ",
    "(ReportDate, UPH, CycleTime, TestTime, TotalInput, TotalOutput, TotalTested, "
    "PlannedProdTime, OperatingTime, ",
    "DownTimeAssist, DownTimeFailure, DownTimeIdle, DownTimeTotal, AssistCount, FailureCount, "
    "IdleCount, TotalDownTimeCount, ",
    "Availability, Performance, Quality, OEE, MTBA, MTBF, MTTA, MTTR, MUBA, Yield, LotNo, "
    "SprintUPH) ",
    "VALUES (:ReportDate, :UPH, :CycleTime, :TestTime, :TotalInput, :TotalOutput, :TotalTested, "
    ":PlannedProdTime, :OperatingTime, ",
    ":DownTimeAssist, :DownTimeFailure, :DownTimeIdle, :DownTimeTotal, :AssistCount, "
    ":FailureCount, :IdleCount, :TotalDownTimeCount, ",
    ":Availability, :Performance, :Quality, :OEE, :MTBA, :MTBF, :MTTA, :MTTR, :MUBA, :Yield, "
    ":LotNo, :SprintUPH)"};

// The values of one row, by column.
struct Row {
    TDateTime reportDate = 0;
    std::int64_t uph = 0, cycleTime = 0, testTime = 0, input = 0, output = 0, tested = 0;
    std::int64_t planned = 0, operating = 0, assist = 0, idle = 0, nonProdIdle = 0;
    std::int64_t assistCount = 0, idleCount = 0, sprintUph = 0;
    double availability = 0, performance = 0, quality = 0, oee = 0, mtba = 0, mtta = 0, muba = 0,
           yield = 0;
    AnsiString lotNo;
    bool isNewDay = false;
};

inline int Int32(std::int64_t v) { return int(std::uint32_t(v)); }

inline void Bind(db::TQuery& q, const Row& r, bool withNonProd, bool withIsNewDay)
{
    auto i = [&](const char* n, std::int64_t v) { q.ParamByName(n)->setAsInteger(Int32(v)); };
    auto d = [&](const char* n, double v) { q.ParamByName(n)->setAsFloat(v); };
    q.ParamByName("ReportDate")->setAsDateTime(r.reportDate);
    i("UPH", r.uph);
    i("CycleTime", r.cycleTime);
    i("TestTime", r.testTime);
    i("TotalInput", r.input);
    i("TotalOutput", r.output);
    i("TotalTested", r.tested);
    i("PlannedProdTime", r.planned);
    i("OperatingTime", r.operating);
    i("DownTimeAssist", r.assist);
    i("DownTimeFailure", 0);
    i("DownTimeIdle", r.idle);
    if (withNonProd) i("NonProdIdle", r.nonProdIdle);
    i("DownTimeTotal", 0);
    i("AssistCount", r.assistCount);
    i("FailureCount", 0);
    i("IdleCount", r.idleCount);
    i("TotalDownTimeCount", 0);
    d("Availability", r.availability);
    d("Performance", r.performance);
    d("Quality", r.quality);
    d("OEE", r.oee);
    d("MTBA", r.mtba);
    d("MTBF", 0);
    d("MTTA", r.mtta);
    d("MTTR", 0);
    d("MUBA", r.muba);
    d("Yield", r.yield);
    q.ParamByName("LotNo")->setAsString(r.lotNo);
    i("SprintUPH", r.sprintUph);
    if (withIsNewDay) q.ParamByName("IsNewDay")->setAsBoolean(r.isNewDay);
}

// Whether StatsReport already holds lot `lotNo`'s row (never for a lot without a number): an end
// of lot repeated after a kill inside it (the row stored, the statistics not yet cleared) writes
// the row once, so that the period's totals count the lot once. A table that cannot be read
// answers no: the row is written, as it was before the question.
template <class Owner>
bool LotRowStored(Owner& m, const AnsiString& lotNo)
{
    if (lotNo.empty()) return false;
    db::TQuery q;
    try {
        q.setDatabaseName(m.DatabaseName);
        q.SQL()->Add("SELECT LotNo FROM StatsReport WHERE LotNo = :LotNo");
        q.ParamByName("LotNo")->setAsString(lotNo);
        q.Prepare();
        q.Open();
        const bool stored = !q.Eof();
        q.Close();
        if (stored) m.DebugLog("StatsReport already holds the row of lot " + lotNo);
        return stored;
    } catch (const std::exception&) {
        q.Close();
        return false;
    }
}

template <class Owner, size_t N>
bool Run(Owner& m, const char* const (&pieces)[N], const Row& row, bool mcStats)
{
    db::TQuery q;
    AnsiString text;
    for (const char* p : pieces) text += p;
    try {
        q.setDatabaseName(m.DatabaseName);
        q.SQL()->Add(text);
        Bind(q, row, mcStats, mcStats);
        if (q.Params()->FindParam("HourlyRow")) q.ParamByName("HourlyRow")->setAsBoolean(false);
        q.Prepare();
        q.ExecSQL();
        m.DebugLog("SQL: " + q.Text());
        return true;
    } catch (const std::exception&) {
        AnsiString shown = text;
        try {
            shown = q.Text();
        } catch (const std::exception&) {
        }
        m.DebugLog("ERROR: --> " + shown);
        q.Close();
        return false;
    }
}

// The lot report of lot `lotNo` in `folder` ("<lot>_<yyyymmddhhnn>.txt"), "" when there is none:
// an end of lot repeated after a kill once its report was written writes none again (the
// repeat's minute would name a second report of the lot).
inline AnsiString LotReportOf(const AnsiString& folder, const AnsiString& lotNo)
{
    if (lotNo.empty()) return {};
    return rtl::FindStampedFile(folder.empty() ? "." : std::string(folder),
                                std::string(lotNo) + "_", ".txt", true);
}

// Machine lot reports made at a lot's end that their folder did not take, kept whole in memory
// and written once it takes them: the lot's figures are cleared at its end, so the report cannot
// be made again.
class OwedLotReports {
public:
    void Keep(const AnsiString& folder, const AnsiString& path, const TStringList& lines)
    {
        owed_.push_back({folder, path, lines});
    }
    // Writes every report the folder takes now; what it still refuses stays owed.
    void WriteAll()
    {
        std::vector<Owed> left;
        for (Owed& o : owed_) {
            try {
                if (!o.folder.empty() && !DirectoryExists(o.folder)) ForceDirectories(o.folder);
                o.lines.SaveToFile(o.path);
            } catch (...) {
                left.push_back(std::move(o));
            }
        }
        owed_ = std::move(left);
    }
    size_t size() const { return owed_.size(); }

private:
    struct Owed {
        AnsiString folder, path;
        TStringList lines;
    };
    std::vector<Owed> owed_;
};

}  // namespace statsrows
