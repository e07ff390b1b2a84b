#include "app/RestBinding.h"

#include "app/MainForm.h"
#include "platform/db/Query.h"
#include "plc/HandshakeBits.h"
#include "plc/PLCUserSettings.h"
#include "secsgem/SecsGemClient.h"
#include "secsgem/SecsGemForm.h"
#include "ui/main/SystemLogWiring.h"

#include <exception>
#include <utility>
#include <vector>

namespace {

// DB52.DBX155.7: the PLC checks each unit's ID while it is set.
void PutUnitValidation(CPLCUserSettings& settings, bool on)
{
    settings.SetHandshakeBit(db52::At(155, 7), on);
    settings.WriteUserSettings();
}

// The chip types of the master data in the order the table gives them; none when the table
// cannot be read (the host then gets an empty recipe list).
std::vector<AnsiString> ChipTypes()
{
    std::vector<AnsiString> types;
    db::TQuery q;
    try {
        q.setDatabaseName("Orvo");
        q.SQL()->Add("SELECT ChipType FROM 'Chip_Type.DB'");
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) types.push_back(q.FieldByName("ChipType")->AsString());
        q.Close();
    } catch (const std::exception&) {
        q.Close();
        types.clear();
    }
    return types;
}

}  // namespace

void BindSecsGemSettings(TSecsGemLinks& l, std::function<CPLCUserSettings*()> db52,
                         std::function<AnsiString()> packageType)
{
    if (packageType) l.PackageType = std::move(packageType);
    l.WriteUnitValidationBit = [db52](bool on) {
        if (CPLCUserSettings* s = db52 ? db52() : nullptr) PutUnitValidation(*s, on);
    };
    l.LabelWord = [db52](int word) -> unsigned {
        CPLCUserSettings* s = db52 ? db52() : nullptr;
        return s ? unsigned(s->GetLabelWord(word)) & 0xFFFFu : 0u;
    };
    l.ChipTypes = ChipTypes;
    l.ApplicationVersion = [] { return AnsiString(TfrmMainForm::VersionText); };
}

void WriteSecsGemUnitValidation(CPLCUserSettings& db52)
{
    const TSecsGemTHDataClientTCPIP* c = frmSECSGEM ? frmSECSGEM->Client() : nullptr;
    if (c) PutUnitValidation(db52, c->ActivatePPUpdate);
}

void BindSystemLog(std::function<const TGlobalVariable*()> settings,
                   std::function<bool()> mainWindowClosing)
{
    TSystemLogWiring& w = SystemLogWiring();
    w.Settings = std::move(settings);
    w.MainWindowClosing = std::move(mainWindowClosing);
}
