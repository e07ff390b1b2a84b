#pragma once
#include "platform/rtl/Types.h"

#include <memory>
#include <vector>

class TStringList;

// A provider of report variables: answers the name written between two "&&" marks of a template
// line and formats its own answer by the word written after the ":". The empty text means "not
// mine": the parser then asks the next provider.
class CReportVarInterface {
public:
    virtual AnsiString GetVariableValue(const AnsiString& name) = 0;
    virtual ~CReportVarInterface() = default;
    // The value unchanged for an empty or unknown format; the empty value stays empty.
    virtual AnsiString FormatValue(const AnsiString& format, const AnsiString& value) = 0;
    // Called once after each template is filled, also when a provider raised on the way.
    virtual void EndParse() {}
};

// The format words every provider of this system applies alike: "DATETIME_<pattern>", "UC",
// "LC", "BOOL", "BCD", "S5TIME"; anything else, and the empty format, returns the value.
AnsiString ApplyReportFormat(const AnsiString& format, const AnsiString& value);
// Two decimals in fixed notation, as every report figure is written.
AnsiString TwoDecimals(double value);

// Fills a template: every "&&name[:format]&&" of every line is replaced by the first provider's
// non-empty answer; a variable nobody answers stays as written. Writes no file of its own.
class CReportParser {
public:
    // From a template file, loaded now and again at every Generate (an edit on disk takes effect
    // at the next report). A missing file leaves the parser without lines.
    CReportParser(CReportVarInterface* provider, const AnsiString& templateFileName);
    // From the caller's lines (not owned, may be null); nothing is loaded.
    CReportParser(CReportVarInterface* provider, TStringList* templateLines);
    ~CReportParser();
    CReportParser(const CReportParser&) = delete;
    CReportParser& operator=(const CReportParser&) = delete;

    void AddVariableProvider(CReportVarInterface* provider);
    bool LoadTemplate();
    // The filled lines, owned by the parser until the next Generate; null when there is no
    // template. A provider's exception passes out, the last generation time then unchanged.
    TStringList* Generate();
    // Clears `out` and fills it line by line from `in`; neither the output nor the time changes.
    void ParseTemplate(const TStringList* in, TStringList* out);
    // One line filled.
    AnsiString ParseLine(const AnsiString& line);
    // prefix + the last generation time in dateFormat (nothing before the first report) + suffix
    // + "." and the extension (a trimmed extension when it already starts with ".").
    AnsiString GetReportFileName(const AnsiString& prefix, const AnsiString& suffix,
                                 const AnsiString& extension, const AnsiString& dateFormat) const;

    const AnsiString Delimiter = "&&";
    const AnsiString Separator = ":";
    bool ReloadOnGenerate = false;
    AnsiString TemplateFileName;
    TDateTime LastGenerated = 0;
    TStringList* TemplateLines = nullptr;
    const TStringList* Output() const { return output_.get(); }

private:
    AnsiString Answer(const AnsiString& name, const AnsiString& format);
    std::vector<CReportVarInterface*> providers_;
    std::unique_ptr<TStringList> ownedTemplate_;
    std::unique_ptr<TStringList> output_;
};
