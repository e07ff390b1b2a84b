#include "reports/ReportParser.h"

#include "plc/PLCDataExchange.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Strings.h"

#include <cmath>

AnsiString ApplyReportFormat(const AnsiString& format, const AnsiString& value)
{
    if (value.empty()) return value;
    const AnsiString f = UpperCase(Trim(format));
    if (f.empty()) return value;
    if (f.rfind("DATETIME_", 0) == 0) {
        TDateTime t;
        if (!TryStrToDateTime(value, t)) return value;
        return FormatDateTime(f.substr(9), t);
    }
    if (f == "UC") return UpperCase(value);
    if (f == "LC") return LowerCase(value);
    if (f != "BOOL" && f != "BCD" && f != "S5TIME") return value;
    int n = 0;
    if (!TryStrToInt(Trim(value), n)) return value;
    if (f == "BOOL") return n != 0 ? "TRUE" : "FALSE";
    if (f == "BCD") return std::to_string(IPLCDataExchange::BCDToDecimal(unsigned(n)));
    return std::to_string(IPLCDataExchange::S5TimeToMilliseconds(std::uint16_t(n)));
}

AnsiString TwoDecimals(double value)
{
    if (!std::isfinite(value)) return "0.00";
    return FormatFloat("0.00", value);
}

CReportParser::CReportParser(CReportVarInterface* provider, const AnsiString& templateFileName)
    : ReloadOnGenerate(true), TemplateFileName(Trim(templateFileName))
{
    AddVariableProvider(provider);
    LoadTemplate();
}

CReportParser::CReportParser(CReportVarInterface* provider, TStringList* templateLines)
    : TemplateLines(templateLines)
{
    AddVariableProvider(provider);
}

CReportParser::~CReportParser() = default;

void CReportParser::AddVariableProvider(CReportVarInterface* provider)
{
    if (provider) providers_.push_back(provider);
}

bool CReportParser::LoadTemplate()
{
    if (TemplateFileName.empty()) return false;
    const std::string path = rtl::FindFileNoCase(TemplateFileName);
    if (!FileExists(path)) return false;
    auto lines = std::make_unique<TStringList>();
    try {
        lines->LoadFromFile(path);
    } catch (const std::exception&) {
        return false;
    }
    ownedTemplate_ = std::move(lines);
    TemplateLines = ownedTemplate_.get();
    return true;
}

TStringList* CReportParser::Generate()
{
    if (!TemplateFileName.empty() && ReloadOnGenerate && !LoadTemplate()) return nullptr;
    if (!TemplateLines) return nullptr;
    output_ = std::make_unique<TStringList>();
    ParseTemplate(TemplateLines, output_.get());
    LastGenerated = Now();
    return output_.get();
}

void CReportParser::ParseTemplate(const TStringList* in, TStringList* out)
{
    if (!out) return;
    out->Clear();
    if (!in) return;
    struct EndOfParse {
        std::vector<CReportVarInterface*>& providers;
        ~EndOfParse()
        {
            for (CReportVarInterface* p : providers) p->EndParse();
        }
    } end{providers_};
    for (int i = 0; i < in->Count(); ++i) out->Add(ParseLine(in->Strings(i)));
}

AnsiString CReportParser::Answer(const AnsiString& name, const AnsiString& format)
{
    for (CReportVarInterface* p : providers_) {
        AnsiString v = p->FormatValue(format, p->GetVariableValue(name));
        if (!v.empty()) return v;
    }
    return {};
}

AnsiString CReportParser::ParseLine(const AnsiString& line)
{
    AnsiString result;
    std::string_view rest = line;
    bool inside = false;
    while (!rest.empty()) {
        const size_t at = rest.find(Delimiter);
        if (at == std::string_view::npos) {
            if (inside) result += Delimiter;
            result += rest;
            rest = {};
            inside = false;
            break;
        }
        if (!inside) {
            result += rest.substr(0, at);
            rest.remove_prefix(at + Delimiter.size());
            inside = true;
            continue;
        }
        const std::string_view token = rest.substr(0, at);
        rest.remove_prefix(at + Delimiter.size());
        const size_t colon = token.find(Separator);
        const AnsiString name(token.substr(0, colon));
        const AnsiString format(colon == std::string_view::npos ? std::string_view()
                                                                : token.substr(colon + 1));
        const AnsiString answer = Answer(name, format);
        if (!answer.empty())
            result += answer;
        else
            result += Delimiter + AnsiString(token) + Delimiter;
        inside = false;
    }
    if (inside) result += Delimiter;
    return result;
}

AnsiString CReportParser::GetReportFileName(const AnsiString& prefix, const AnsiString& suffix,
                                            const AnsiString& extension,
                                            const AnsiString& dateFormat) const
{
    AnsiString name = prefix;
    if (std::trunc(LastGenerated) != 0) name += FormatDateTime(dateFormat, LastGenerated);
    name += suffix;
    if (!extension.empty()) {
        const AnsiString trimmed = Trim(extension);
        name += extension[0] == '.' ? trimmed : "." + trimmed;
    }
    return name;
}
