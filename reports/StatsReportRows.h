#pragma once
// The statistics rows' columns and their binding, one row per statement: the lot row of
// StatsReport, which both programs write alike, and the row type the hour and day rows share.
#include "platform/db/Query.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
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

// Machine lot reports made at a lot's end that their folder did not take, kept whole and
// written once it takes them: the lot's figures are cleared at its end, so the report cannot be
// made again. Each is kept on disk in the home ("OwedReports\\<n>.txt", its bytes, beside
// "<n>.to", its folder and path), so a restart writes it as well; one the home does not take
// either is kept in memory.
class OwedLotReports {
public:
    static constexpr const char* kFolder = "OwedReports";

    // True when the report was kept on disk.
    bool Keep(const AnsiString& folder, const AnsiString& path, const TStringList& lines)
    {
        return Keep(folder, path, lines.Text());
    }
    bool Keep(const AnsiString& folder, const AnsiString& path, const std::string& bytes)
    {
        try {
            ForceDirectories(kFolder);
            const std::string base = std::string(kFolder) + "\\" + NextName();
            rtl::WriteFileAtomic(base + ".txt", bytes);
            rtl::WriteFileAtomic(base + ".to", std::string(folder) + "\r\n" + path + "\r\n");
            return true;
        } catch (...) {
            owed_.push_back({folder, path, bytes});
            return false;
        }
    }
    // The paths of the reports kept on disk, still to be written.
    static std::vector<std::string> KeptPaths()
    {
        std::vector<std::string> paths;
        for (const std::string& base : Kept()) {
            std::string folder, path;
            try {
                if (ReadTo(base, folder, path)) paths.push_back(path);
            } catch (...) {
            }
        }
        return paths;
    }
    // Writes every report the folder takes now, oldest first; what it still refuses stays owed.
    void WriteAll()
    {
        std::vector<Owed> left;
        for (Owed& o : owed_)
            if (!Write(o)) left.push_back(std::move(o));
        owed_ = std::move(left);
        for (const std::string& base : Kept()) {
            Owed o;
            try {
                if (!ReadTo(base, o.folder, o.path)) continue;
                o.bytes = rtl::ReadWholeFile(base + ".txt");
            } catch (...) {
                continue;  // unreadable now: tried again at the next lot start or end
            }
            if (Write(o)) {
                DeleteFile(base + ".to");
                DeleteFile(base + ".txt");
            }
        }
    }
    size_t size() const { return owed_.size() + Kept().size(); }

private:
    // A kept report's folder and path, from its ".to" (false: not whole).
    static bool ReadTo(const std::string& base, std::string& folder, std::string& path)
    {
        const std::string to = rtl::ReadWholeFile(base + ".to");
        const std::size_t cut = to.find("\r\n");
        if (cut == std::string::npos) return false;
        path = to.substr(cut + 2);
        if (path.size() >= 2 && path.compare(path.size() - 2, 2, "\r\n") == 0)
            path.resize(path.size() - 2);
        folder = to.substr(0, cut);
        return true;
    }
    struct Owed {
        AnsiString folder, path;
        std::string bytes;
    };
    static bool Write(const Owed& o)
    {
        try {
            if (!o.folder.empty() && !DirectoryExists(o.folder)) ForceDirectories(o.folder);
            rtl::WriteFileAtomic(o.path, o.bytes);
            return true;
        } catch (...) {
            return false;
        }
    }
    // The kept reports' names without their endings, oldest first.
    static std::vector<std::string> Names(const char* ending)
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(rtl::NativePath(kFolder), ec)) {
            const std::string name = e.path().filename().string();
            if (name.size() > std::strlen(ending) &&
                name.compare(name.size() - std::strlen(ending), std::string::npos, ending) == 0)
                names.push_back(name.substr(0, name.size() - std::strlen(ending)));
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> Kept()
    {
        std::vector<std::string> names;
        for (const std::string& name : Names(".to"))
            names.push_back(std::string(kFolder) + "\\" + name);
        return names;
    }
    static std::string NextName()
    {
        unsigned long last = 0;
        for (const std::string& name : Names(".txt"))
            last = std::max(last, std::strtoul(name.c_str(), nullptr, 10));
        char text[16];
        std::snprintf(text, sizeof text, "%08lu", last + 1);
        return text;
    }
    std::vector<Owed> owed_;
};

// What the box says of a machine lot report that could not be written.
inline AnsiString UnwrittenLotReportText(const AnsiString& lotNo, const AnsiString& reason,
                                         bool owed)
{
    return "The machine lot report of lot " + lotNo + " could not be written: " + reason +
           (owed ? AnsiString(". It is kept and will be written once its folder takes it.")
                 : AnsiString());
}

}  // namespace statsrows
