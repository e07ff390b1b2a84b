/*
 * Carries the scanner's port settings and the two printer names between a registry key under
 * HKEY_LOCAL_MACHINE and the page's controls. CreateSettings belongs before Load, because Load
 * reads every value without asking whether it exists. Load and Save work on the controls, while
 * Read fills a plain struct and shows no box. Each of these opens the key afresh and catches its
 * own exceptions, so a registry failure reaches the caller as a message box, a false or default
 * values.
 */
#include "ui/setup/HandheldSettings.h"

#include "platform/registry/Registry.h"
#include "platform/vcl/Dialogs.h"

#include <exception>

namespace handheld {

namespace {

constexpr const char* kPageCaption = "PC - Handheld Scanner";

// Keeps a stored index only if the box has such an item: with 5 items, 4 stays 4 but 5 and -3
// become -1, which selects nothing.
int ItemOf(int index, int count) { return index >= 0 && index < count ? index : -1; }

}  // namespace

// Values are tested one by one and written only when absent, so settings already stored survive
// repeated calls.
void CreateSettings(const AnsiString& key)
{
    // A key that the bin-barcode object made for its switches alone lacks the port values.
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        // Thrown inside the try so that a key that cannot be opened ends in the same box as a
        // failed write.
        if (!reg.OpenKey(key, true)) throw ERegistryException("Failed to create key " + key);
        auto integer = [&reg](const char* name, int value) {
            if (!reg.ValueExists(name)) reg.WriteInteger(name, value);
        };
        auto text = [&reg](const char* name, const char* value) {
            if (!reg.ValueExists(name)) reg.WriteString(name, value);
        };
        integer("ComPort", 0);
        text("BaudRate", "19200");
        integer("Parity", 0);
        text("DataBits", "8");
        text("StopBits", "1");
        text("PrinterName", "");
        text("PrinterName2", "");
        reg.CloseKey();
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox("Application's registry not properly set up !", kPageCaption,
                                 vcl::MB_OK);
    }
}

bool Load(const AnsiString& key, const Controls& c, AnsiString& portShown, AnsiString& parityShown)
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(key, true)) throw ERegistryException("Failed to open key " + key);
        c.port->setItemIndex(ItemOf(reg.ReadInteger("ComPort"), c.port->Items()->Count()));
        // Taken after the selection is set, so the caller gets the text on screen and not the
        // stored index.
        portShown = c.port->Text();
        c.parity->setItemIndex(ItemOf(reg.ReadInteger("Parity"), c.parity->Items()->Count()));
        parityShown = c.parity->Text();
        c.baud->setText(reg.ReadString("BaudRate"));
        c.dataBits->setText(reg.ReadString("DataBits"));
        c.stopBits->setText(reg.ReadString("StopBits"));
        c.printer->setText(reg.ReadString("PrinterName"));
        c.printer2->setText(reg.ReadString("PrinterName2"));
        return true;
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox("Get data from registry fail !", kPageCaption, vcl::MB_OK);
        return false;
    }
}

bool Save(const AnsiString& key, const Controls& c)
{
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(key, true)) throw ERegistryException("Failed to open key " + key);
        // -1 would name no port.
        if (c.port->ItemIndex() >= 0) reg.WriteInteger("ComPort", c.port->ItemIndex());
        reg.WriteString("BaudRate", c.baud->Text());
        // An index too large for the box is shown by Load as no selection, so skipping -1 here
        // leaves that stored number untouched until the user picks an item.
        if (c.parity->ItemIndex() >= 0) reg.WriteInteger("Parity", c.parity->ItemIndex());
        reg.WriteString("DataBits", c.dataBits->Text());
        reg.WriteString("StopBits", c.stopBits->Text());
        reg.WriteString("PrinterName", c.printer->Text());
        reg.WriteString("PrinterName2", c.printer2->Text());
        return true;
    } catch (const std::exception&) {
        vcl::Dialogs::MessageBox("Save data to registry fail !", "PC-Handheld Scanner - Registry",
                                 vcl::MB_OK);
        return false;
    }
}

Stored Read(const AnsiString& key)
{
    // Starts with -1 for both indexes and empty texts, which is what the caller gets when the key
    // cannot be opened.
    Stored s;
    try {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        if (!reg.OpenKey(key, true)) return s;
        // The index is returned as stored, without the range check Load applies.
        if (reg.ValueExists("ComPort")) s.port = reg.ReadInteger("ComPort");
        if (reg.ValueExists("Parity")) s.parity = reg.ReadInteger("Parity");
        s.baud = reg.ReadString("BaudRate");
        s.dataBits = reg.ReadString("DataBits");
        s.stopBits = reg.ReadString("StopBits");
        s.printer = reg.ReadString("PrinterName");
        s.printer2 = reg.ReadString("PrinterName2");
    } catch (const std::exception&) {
        // A value of another type reads as none.
    }
    return s;
}

// With 19200 baud, letter "n", 8 data bits and 1 stop bit the result is "19200,n,8,1". The letter
// comes from the caller because the parity box is not read here.
AnsiString PortSettingsText(const Controls& c, const AnsiString& parityLetter)
{
    return c.baud->Text() + "," + parityLetter + "," + c.dataBits->Text() + "," +
           c.stopBits->Text();
}

}  // namespace handheld
