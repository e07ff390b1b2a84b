#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/db/DBCtrls.h"
#include "platform/vcl/db/DBGrids.h"

#include <memory>

namespace db {
class TDataSource;
class TTable;
}  // namespace db

// The lot information window: browses the lot table "Lotinfo.DB" of the alias "Orvo" (one record
// per lot, written by the lot start) and shows the selected lot's bin quantities and yields as a
// short report, which can be saved as a rich-text file. It only reads the table. Created once at
// start-up, shown modally by the main window's lot-control menu item; GUI thread only.
class TfrmLotCtrl : public vcl::TForm {
public:
    static constexpr const char* LotTableName = "Lotinfo.DB";
    static constexpr const char* AliasName = "Orvo";

    explicit TfrmLotCtrl(vcl::TComponent* owner);
    ~TfrmLotCtrl() override;

    vcl::TPanel* Panel1;
    vcl::TButton* btnClose;
    vcl::TDBNavigator* ctlDBNavigator;
    vcl::TButton* btnSave;
    vcl::TRichEdit* RichEdit1;
    vcl::TDBGrid* DBGrid1;

    // The lot table and its data source. The master-data module holds no lot table yet, so the
    // window keeps its own read-only one on the same alias.
    std::unique_ptr<db::TTable> dboTableLotCtrl;
    std::unique_ptr<db::TDataSource> dboDSLotCtrl;

    // Opens the lot table (a table that is not there yet is tried again at the next showing).
    void FormCreate(vcl::TObject* Sender) override;
    void FormShow(vcl::TObject* Sender) override;
    void btnCloseClick(vcl::TObject* Sender);
    // First, prior, next and last rebuild the report; the other buttons change nothing here.
    void ctlDBNavigatorClick(vcl::TObject* Sender, vcl::TNavigateBtn Button);
    void DBGrid1CellClick(vcl::TColumn* Column);
    // Asks for a file name (the lot number with ".RTF" proposed) and saves the report there.
    void btnSaveClick(vcl::TObject* Sender);

    // The report of the lot table's current record; nothing while the table has none.
    void ShowLotReport();

private:
    bool OpenLotTable();
};

extern TfrmLotCtrl* frmLotCtrl;
