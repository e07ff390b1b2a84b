/*
 * Builds the machine data log window and owns what it works on: three station logs and three soft
 * PLC status blocks. The constructor lays out the controls, creates the logs and folders, then
 * gives each block its first read through plcstartup. After that every flag query, from a getter
 * or a test button, ends in PositionFlag, which reads the block afresh and picks one bit under
 * that block's lock. FreeAll releases logs and blocks, after which the queries answer 0.
 */
#include "machinelog/MachineDatalogForm.h"

#include "core/LogWindowRows.h"

#include "machinelog/MachineDatalog.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/Design.h"
#include "platform/vcl/Dialogs.h"
#include "plc/StartUpOwed.h"
#include "plc/PLCDataBlock.h"

#include <string>
#include <vector>

TfrmMachineDatalog* frmMachineDatalog = nullptr;

// The window keeps ownership; the pointer is good until FreeAll, after which the same call gives
// null.
CMachineDatalog* TfrmMachineDatalog::Drive(int drive) const
{
    switch (drive) {
        case 0:
            return TableDriveA1.get();
        case 1:
            return TableDriveB1.get();
        case 2:
            return TurretA1.get();
        default:
            return nullptr;
    }
}

// Made at the first call, so the program can fill it before a window exists.
TMachineDatalogWiring& TfrmMachineDatalog::Wiring()
{
    static TMachineDatalogWiring wiring;
    return wiring;
}

namespace {

void MakeFolder(const char* folder, const char* failure)
{
    // The paths are relative to the working directory. A failure only shows the box; the
    // constructor carries on.
    if (!DirectoryExists(folder) && !ForceDirectories(folder))
        vcl::Dialogs::MessageBox(failure, "Machine Datalog Directory",
                                 vcl::MB_OK | vcl::MB_ICONERROR);
}

// A number box as a 16-bit unsigned number: empty, non-numeric or out of range gives 0.
std::uint16_t BoxNumber(const AnsiString& text)
{
    const std::string s = text;
    // Six or more characters are refused before the conversion, so stoul cannot overflow: "65535"
    // passes, "65536" falls to 0 in the range test below, and "000010" gives 0 for its length.
    if (s.empty() || s.size() > 5 || s.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const unsigned long v = std::stoul(s);
    return v > 0xFFFF ? 0 : std::uint16_t(v);
}

}  // namespace

TfrmMachineDatalog::TfrmMachineDatalog(vcl::TComponent* owner) : vcl::TForm(owner)
{
    using namespace vcl;
    using F = TfrmMachineDatalog;
    std::vector<design::Row<F>> rows = logwindow::TopPanel<F>();
    // One number box and its test button per station, left to right.
    const struct {
        TEdit* F::*box;
        const char* boxName;
        TButton* F::*button;
        const char* buttonName;
        const char* caption;
        void (F::*click)(TObject*);
    } tests[] = {
        {&F::Edit1, "Edit1", &F::btnTurretA1DB110, "btnTurretA1DB110", "Turret 110",
         &F::btnTurretA1DB110Click},
        {&F::Edit2, "Edit2", &F::btnTableA1DB100, "btnTableA1DB100", "MT1 100",
         &F::btnTableA1DB100Click},
        {&F::Edit3, "Edit3", &F::btnTableB1DB120, "btnTableB1DB120", "MT3 120",
         &F::btnTableB1DB120Click},
    };
    int left = 210;
    for (const auto& t : tests) {
        rows.push_back(
            design::MakeMemberRow<TEdit>(t.box, t.boxName).In("pnlTop").Bounds(left, 12, 50, 21));
        rows.push_back(design::MakeMemberRow<TButton>(t.button, t.buttonName)
                           .In("pnlTop")
                           .Caption(t.caption)
                           .Bounds(left + 54, 8, 90, 30)
                           .OnClick(t.click));
        left += 160;
    }
    rows.push_back(logwindow::Text(&F::txtREMachineDatalog, "txtREMachineDatalog"));
    Build(*this, logwindow::Form("frmMachineDatalog", "Machine Datalog"), rows);
    TableDriveA1 = std::make_unique<CMachineDatalog>("TableDriveA1");
    TableDriveB1 = std::make_unique<CMachineDatalog>("TableDriveB1");
    TurretA1 = std::make_unique<CMachineDatalog>("TurretA1");
    MakeFolder("Datalog\\", "Fail to create Datalog directory !!");
    MakeFolder("Datalog\\MachineDatalog", "Fail to create Machine Datalog directory !!");
    const struct {
        StatusBlock& status;
        int number;
        const char* text;
        const char* caption;
    } blocks[] = {{db100_, kTableA1Block, "Unable to read DB100!", "MT1 Status Read"},
                  {db110_, kTurretA1Block, "Unable to read DB110!", "MT2 Status Read"},
                  {db120_, kTableB1Block, "Unable to read DB120!", "MT3 Status Read"}};
    // Beside a soft PLC that answers nothing, the first reads are owed (plcstartup).
    for (const auto& b : blocks) {
        b.status.block = std::make_unique<CPLCDataBlock>(b.number, kBlockWords, kBlockWords);
        // The read may run after the constructor has returned, so it captures the address of the
        // member and its own copies of the texts, nothing of the local table.
        StatusBlock* status = &b.status;
        const AnsiString text = b.text, caption = b.caption;
        const auto read = [status, text, caption] {
            bool ok;
            {
                // The lock ends before the box below opens; otherwise an open box would hold up a
                // flag reader on another thread.
                std::lock_guard<std::mutex> hold(status->lock);
                ok = status->block && status->block->Read();
            }
            if (!ok) vcl::Dialogs::MessageBox(text, caption, vcl::MB_OK);
            return ok;
        };
        plcstartup::Run(this, read);
    }
}

TfrmMachineDatalog::~TfrmMachineDatalog() { FreeAll(); }

void TfrmMachineDatalog::FreeAll()
{
    // Goes first, because an owed read still holds a pointer into this window. FormDestroy and the
    // destructor both come here; a second run finds the pointers already empty.
    plcstartup::Forget(this);
    for (StatusBlock* s : {&db100_, &db110_, &db120_}) {
        // Waits for a reader that is using the block; a later one finds it null.
        std::lock_guard<std::mutex> hold(s->lock);
        s->block.reset();
    }
    TableDriveA1.reset();
    TableDriveB1.reset();
    TurretA1.reset();
}

int TfrmMachineDatalog::PositionFlag(StatusBlock& status, std::uint16_t n)
{
    std::lock_guard<std::mutex> hold(status.lock);
    if (!status.block) return 0;
    status.block->Read();
    if (n < 2 || n > 33) return 0;
    // Flag k = n - 1 of the double word at byte 128 + 4n: flags 1 to 8 are bits 0 to 7 of its
    // first byte, 9 to 16 of its second, and so on.
    const int k = n - 1;
    // For n = 10, k is 9: byte 128 + 40 + 1 = 169, bit 0. The highest, n = 33, gives byte 263, bit
    // 7, still inside the block's 512 bytes.
    const int byte = 128 + 4 * n + (k - 1) / 8;
    return (status.block->GetDataByte(byte) >> ((k - 1) % 8)) & 1;
}

int TfrmMachineDatalog::GetTableA1PositionFlag(std::uint16_t n) { return PositionFlag(db100_, n); }
int TfrmMachineDatalog::GetTurretA1PositionFlag(std::uint16_t n) { return PositionFlag(db110_, n); }
int TfrmMachineDatalog::GetTableB1PositionFlag(std::uint16_t n) { return PositionFlag(db120_, n); }

void TfrmMachineDatalog::ShowFlag(vcl::TEdit* box, StatusBlock& status, const char* caption)
{
    // The box takes the flag number, not the position setting: 11 asks for position 10. An
    // unusable entry becomes 0 and so shows 0.
    const int flag = PositionFlag(status, BoxNumber(box->Text()));
    vcl::Dialogs::MessageBox(std::to_string(flag), caption, vcl::MB_OK);
}

void TfrmMachineDatalog::btnTurretA1DB110Click(vcl::TObject*)
{
    ShowFlag(Edit1, db110_, "Turret A1 Done");
}

void TfrmMachineDatalog::btnTableA1DB100Click(vcl::TObject*)
{
    ShowFlag(Edit2, db100_, "Table Drive A1 Done");
}

void TfrmMachineDatalog::btnTableB1DB120Click(vcl::TObject*)
{
    ShowFlag(Edit3, db120_, "Table Drive B1 Done");
}

void TfrmMachineDatalog::btnClearClick(vcl::TObject*) { txtREMachineDatalog->Clear(); }

void TfrmMachineDatalog::btnCloseClick(vcl::TObject*) { Close(); }

void TfrmMachineDatalog::FormClose(vcl::TObject*, vcl::TCloseAction& Action)
{
    // Minimising instead of freeing keeps the logs and blocks alive for the flag readers.
    Action = vcl::caMinimize;
}

void TfrmMachineDatalog::FormResize(vcl::TObject*)
{
    // Without the program's answer nobody is known to be logged out.
    if (!Wiring().LoggedIn || Wiring().LoggedIn()) return;
    // A logged-out user who restores the window gets it minimised again. The state test keeps a
    // resize raised by the minimising itself from setting the state once more.
    if (WindowState() != vcl::wsMinimized) setWindowState(vcl::wsMinimized);
}

void TfrmMachineDatalog::FormDestroy(vcl::TObject*) { FreeAll(); }
