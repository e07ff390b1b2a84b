#pragma once
// The handheld scanner page's registry values, shared by both programs' system setup windows:
// the scanner's port (indexes "ComPort" and "Parity", texts "BaudRate", "DataBits", "StopBits")
// and the two bin-label printers, under HKEY_LOCAL_MACHINE's key of the bin barcode.
#include "platform/rtl/Strings.h"
#include "platform/vcl/StdCtrls.h"

namespace handheld {

struct Controls {
    vcl::TComboBox *port, *baud, *dataBits, *parity, *stopBits;
    vcl::TEdit *printer, *printer2;
};

// Each missing value gets its default, so the page never starts with a read failure; a key
// that cannot be made shows "Application's registry not properly set up !".
void CreateSettings(const AnsiString& key);
// The page from the key; `portShown` and `parityShown` take what the two boxes then show. False,
// with "Get data from registry fail !", when it cannot be read.
bool Load(const AnsiString& key, const Controls& c, AnsiString& portShown, AnsiString& parityShown);
// The page into the key; a box with no selection keeps the stored index. False, with "Save data
// to registry fail !", when it cannot be written.
bool Save(const AnsiString& key, const Controls& c);
// The values in force for the audit: an index missing or of another type is -1, a text "".
struct Stored {
    int port = -1, parity = -1;
    AnsiString baud, dataBits, stopBits, printer, printer2;
};
Stored Read(const AnsiString& key);
// "baud,parity letter,data bits,stop bits" for the scanner's port.
AnsiString PortSettingsText(const Controls& c, const AnsiString& parityLetter);

}  // namespace handheld
