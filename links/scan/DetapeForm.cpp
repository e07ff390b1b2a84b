#include "links/scan/DetapeForm.h"

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Files.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"

TfrmDetape* frmDetape = nullptr;

namespace {
const char* const kDetapeFolder = "Detape";
}

TfrmDetape::TfrmDetape(vcl::TComponent* owner) : vcl::TForm(owner)
{
    vcl::Build(*this, vcl::FormRow("frmDetape").Caption("Detape"));
    for (int station = 1; station <= 2; ++station) {
        const AnsiString path = DetapeTapedFile(station);
        if (!FileExists(path)) continue;
        TStringList lines;
        try {
            lines.LoadFromFile(path);
        } catch (const Exception&) {
            continue;  // an unreadable file starts the station's record empty
        }
        if (lines.Count() > 0) DetapeTapedRecord[station - 1] = lines.Strings(0);
    }
}

AnsiString TfrmDetape::DetapeTapedFile(int station)
{
    return AnsiString(kDetapeFolder) + "\\DetapeTaped" + std::to_string(station) + ".txt";
}

void TfrmDetape::AppendDetapeTapedRecord(short station, const AnsiString& line)
{
    if (!DirectoryExists(kDetapeFolder) && !ForceDirectories(kDetapeFolder)) {
        vcl::Dialogs::MessageBox("Fail to create Detape directory!!", "Detape", vcl::MB_OK);
        return;
    }
    TStringList lines;
    lines.Add(line);
    try {
        lines.SaveToFile(DetapeTapedFile(station));
    } catch (const Exception& e) {
        vcl::Dialogs::MessageBox(e.Message(), "Detape", vcl::MB_OK);
    }
}

void TfrmDetape::ClearDetapeTapedRecord(int station)
{
    if (station < 1 || station > 2) return;
    DetapeTapedRecord[station - 1].clear();
    AppendDetapeTapedRecord(short(station), "");
}
