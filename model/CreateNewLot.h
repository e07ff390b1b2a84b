#pragma once
#include "model/DeviceRecipe.h"
#include "platform/vcl/Forms.h"

namespace db {
class TDatabase;
}

// The new-lot options form. Created once at start-up and kept for the whole run. So far it holds
// the device-recipe import (CreateNewLotRecipe.cpp); its controls and the rest of its behaviour
// are to come.
class TfrmCreateNewLot : public vcl::TForm {
public:
    explicit TfrmCreateNewLot(vcl::TComponent* owner);

    // The device recipe file the database link writes, relative to the working folder.
    static constexpr const char* DeviceRecipeFile = "DB\\_DeviceRecipe.txt";

    // Replaces the chip types, sub-types and reel types of the master data with the recipe
    // file's rows, in one transaction: a refused row or header leaves the old master data as it
    // was. True when every row was imported.
    bool ImportDeviceRecipe();
    bool ParseRecipeHeader(const AnsiString& header);
    void SetRecipeColumn(const AnsiString& name, int index);
    // Deletes all rows of the three tables (inside the import's transaction when one runs).
    void ClearRecipeTables();

    recipe::RecipeColumns RecipeColumns;
    // The recipe mode "SPC/CAL" is chosen.
    bool SpcCalMode = false;

private:
    bool ImportRows(db::TDatabase& connection, const std::vector<AnsiString>& lines);
};

extern TfrmCreateNewLot* frmCreateNewLot;
