// The lot start form's two grids: the product directory's chip types, whose double click takes a
// chip type with its control codes, and the chosen chip type's sub-types with their reels.
#include "core/StringTable.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/db/DBGrids.h"
#include "model/DMChip.h"
#include "ui/lot/StartLot.h"
#include "ui/lot/StartLotRows.h"

namespace {

struct GridColumn {
    const char* field;
    const char* title;
};

constexpr GridColumn kChipTypeColumns[] = {
    {"ChipType", "ChipType"},
    {"ZU300No1TestFile", "TestNo1TestProgram"},
    {"ZU300No2TestFile", "TestNo2TestProgram"},
    {"ZU300No1CalFile", "TestNo3TestProgram"},
    {"ZU300No2CalFile", "TestCalProgram"},
};

constexpr GridColumn kSubTypeColumns[] = {
    {"ChipType", "ChipType"},   {"BauNo", "BauNo"},       {"Grouping", "Grouping"},
    {"MCResult1", "Result1"},   {"MCResult2", "Result2"}, {"MCResult3", "Result3"},
    {"MCResult4", "Result4"},   {"MCResult5", "Result5"}, {"MCResult6", "Result6"},
    {"MCResult7", "Result7"},   {"MCResult8", "Result8"}, {"MCResult9", "Result9"},
    {"MCResult10", "Result10"}, {"ReelType", "ReelType"}, {"SubType", "SubType"},
    {"Leader", "Leader"},       {"Trailer", "Trailer"},   {"ReelQty", "ReelQty"},
};

template <size_t N>
void SetColumns(vcl::TDBGrid& grid, const GridColumn (&columns)[N])
{
    if (grid.Columns()->Count() != 0) return;
    for (const GridColumn& c : columns) {
        vcl::TColumn* column = grid.Columns()->Add();
        column->setFieldName(c.field);
        column->Title()->setCaption(c.title);
    }
}

}  // namespace

void TfrmStartLot::BindGrids()
{
    SetColumns(*grdDBGridChipType, kChipTypeColumns);
    SetColumns(*grdDBGridSubType, kSubTypeColumns);
    if (!clsDMChip) return;
    if (!grdDBGridChipType->DataSource())
        grdDBGridChipType->setDataSource(clsDMChip->dboDataSourceTestCfg);
    if (!grdDBGridSubType->DataSource()) grdDBGridSubType->setDataSource(clsDMChip->dboDSStartLot);
}

void TfrmStartLot::ShowGridTitles()
{
    BindGrids();
    const bool customer1 = MachineInfo.customerID == 1;
    grdDBGridChipType->Columns()->Items(0)->Title()->setCaption(customer1 ? "DeviceName"
                                                                          : "ChipType");
    grdDBGridSubType->Columns()->Items(0)->Title()->setCaption(customer1 ? "DeviceName"
                                                                         : "ChipType");
    grdDBGridSubType->Columns()->Items(1)->Title()->setCaption(customer1 ? "ProductNo" : "BauNo");
    grdDBGridSubType->Columns()->Items(14)->Title()->setCaption(customer1 ? "SubDeviceName"
                                                                          : "SubType");
}

void TfrmStartLot::LockSelection() { LockStartLotSelection(*this); }

void TfrmStartLot::QuerySubTypes()
{
    if (!clsDMChip || !clsDMChip->dboQueryStartLot) return;
    BindGrids();
    db::TQuery& query = *clsDMChip->dboQueryStartLot;
    try {
        query.Close();
        query.SQL()->Clear();
        query.SQL()->Add(TclsDMChip::SubTypesOfChipTypeSql);
        query.ParamByName("ChipType")->setAsString(txtEditChipType->Text());
        query.Open();
    } catch (const std::exception& e) {
        // The sub-types only show; a master-data table that cannot be read leaves the grid empty.
        paMessage->setCaption(AnsiString("Sub-types not shown: ") + e.what());
    }
}

void TfrmStartLot::grdDBGridChipTypeDblClick(vcl::TObject*)
{
    const CStringTable messages;
    db::TTable* table = clsDMChip ? clsDMChip->dboTableTestCfg.get() : nullptr;
    const auto read = [table](const char* field, AnsiString& out) {
        try {
            if (!table || !table->Active() || table->IsEmpty()) return false;
            out = table->FieldByName(field)->AsString();
            return true;
        } catch (const std::exception&) {
            return false;
        }
    };
    AnsiString chip, codes;
    if (!read("ChipType", chip)) {
        txtEditChipType->setText(" ");
        vcl::Dialogs::MessageBox(messages.GetMsgChipTypeNotValid(),
                                 "Start Lot - ChipType Validation", vcl::MB_OK);
        return;
    }
    txtEditChipType->setText(chip);
    if (!read("ControlFile", codes)) {
        txtEditControlFile->setText("");
        vcl::Dialogs::MessageBox("Error in extracting ControlFile data !", "Start Lot", vcl::MB_OK);
        return;
    }
    txtEditControlFile->setText(codes);
    ParseControlFile(codes);
    for (vcl::TEdit* e : {txtEditLotStTesterNo1TestFile, txtEditLotStTesterNo2TestFile,
                          txtEditLotStTesterNo1CalFile, txtEditLotStTesterNo2CalFile})
        e->setText("");
    QuerySubTypes();
}

void TfrmStartLot::OpenProductTables()
{
    BindGrids();
    if (!clsDMChip) return;
    try {
        for (db::TTable* t : {clsDMChip->dboTableTestCfg.get(), clsDMChip->dboTableSubType.get()})
            if (t && !t->Active()) t->Open();
    } catch (const std::exception& e) {
        vcl::Dialogs::MessageBox(AnsiString("The product directory cannot be opened: ") + e.what(),
                                 "Start Lot", vcl::MB_OK | vcl::MB_ICONERROR);
    }
}

void TfrmStartLot::CloseProductTables()
{
    if (!clsDMChip) return;
    for (db::TTable* t : {clsDMChip->dboTableTestCfg.get(), clsDMChip->dboTableSubType.get()})
        if (t && t->Active()) t->Close();
}
