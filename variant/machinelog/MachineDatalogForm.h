#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

class CMachineDatalog;
class CPLCDataBlock;

// What the program gives the machine data log window: whether a user is logged in.
struct TMachineDatalogWiring {
    std::function<bool()> LoggedIn;
};

// The window "Machine Datalog": owns the data logs of table drive A1, table drive B1 and the
// turret A1 and the soft PLC's status blocks of the three (DB100 table A1 "MT1", DB110 turret
// "MT2", DB120 table B1 "MT3"), and answers whether the soft PLC has set the flag of a position.
// The flag readers run on the result hand-over thread and on the GUI thread (the test buttons):
// each block is read and evaluated under its own lock.
class TfrmMachineDatalog : public vcl::TForm {
public:
    static constexpr int kTableA1Block = 100, kTurretA1Block = 110, kTableB1Block = 120;
    static constexpr int kBlockWords = 256;  // 512 bytes

    explicit TfrmMachineDatalog(vcl::TComponent* owner);
    ~TfrmMachineDatalog() override;

    static TMachineDatalogWiring& Wiring();

    // Drive 0 table drive A1, 1 table drive B1, 2 turret A1; none for another number.
    CMachineDatalog* Drive(int drive) const;

    // Flag n (2 to 33; a caller passes a position setting + 1) of the station's block after a
    // fresh read: 1 set, 0 clear or n outside 2 to 33. A failed read is not reported; the block's
    // last image (all zero before the first good read) answers.
    int GetTableA1PositionFlag(std::uint16_t n);
    int GetTurretA1PositionFlag(std::uint16_t n);
    int GetTableB1PositionFlag(std::uint16_t n);

    vcl::TPanel* pnlTop;
    vcl::TButton *btnClose, *btnClear, *btnTurretA1DB110, *btnTableA1DB100, *btnTableB1DB120;
    vcl::TEdit *Edit1, *Edit2, *Edit3;
    vcl::TRichEdit* txtREMachineDatalog;

    std::unique_ptr<CMachineDatalog> TableDriveA1, TableDriveB1, TurretA1;

    void btnTurretA1DB110Click(vcl::TObject* Sender);
    void btnTableA1DB100Click(vcl::TObject* Sender);
    void btnTableB1DB120Click(vcl::TObject* Sender);
    void btnClearClick(vcl::TObject* Sender);
    void btnCloseClick(vcl::TObject* Sender);
    void FormResize(vcl::TObject* Sender) override;
    void FormClose(vcl::TObject* Sender, vcl::TCloseAction& Action) override;
    void FormDestroy(vcl::TObject* Sender) override;

private:
    struct StatusBlock {
        std::unique_ptr<CPLCDataBlock> block;
        std::mutex lock;
    };
    int PositionFlag(StatusBlock& status, std::uint16_t n);
    void ShowFlag(vcl::TEdit* box, StatusBlock& status, const char* caption);
    void FreeAll();

    StatusBlock db100_, db110_, db120_;
};

extern TfrmMachineDatalog* frmMachineDatalog;
