/*
 * Gives each master-data test a data module and helpers that store and read rows beside it. The
 * fixture's constructor builds the module and publishes it in the global clsDMChip, where code
 * that is not handed the module finds it; the destructor clears the global before the module goes.
 * The Add helpers and StoredColumn open table objects of their own, so a change still pending in
 * the module's tables does not show in what they read.
 */
#pragma once
// The master-data module and its editors in a fresh home, with typed keys and a look at the
// stored rows.
#include "platform/db/Table.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "model/DMChip.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <memory>
#include <string>
#include <vector>

namespace kvtest {

// Every row's field of a table as it is stored, in key order.
inline std::vector<std::string> StoredColumn(const char* table, const char* field)
{
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName(table);
    t.Open();
    std::vector<std::string> out;
    for (t.First(); !t.Eof(); t.Next()) out.push_back(t.FieldByName(field)->AsString());
    return out;
}

// Keys as the operator types them into a data box.
template <class Box>
void TypeInto(Box* box, const std::string& text)
{
    // The cast is unchecked: the box must wrap a QLineEdit.
    auto* line = static_cast<QLineEdit*>(box->Widget());
    for (char c : text) {
        // The key code is 0; the character travels in the event's text, which a line edit inserts
        // subject to its own limits.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(c)));
        QApplication::sendEvent(line, &press);
    }
}

class MasterDataFixture : public ::testing::Test {
protected:
    MasterDataFixture()
    {
        dm_ = std::make_unique<TclsDMChip>(nullptr);
        clsDMChip = dm_.get();
    }
    ~MasterDataFixture() override
    {
        clsDMChip = nullptr;
        dm_.reset();
    }

public:
    // Static and public, so a test without the fixture can store rows before it builds a module.
    static void AddChip(const char* name, const char* codes = "#AL")
    {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("Chip_Type.DB");
        t.Open();
        t.Append();
        t.FieldByName("ChipType")->setAsString(name);
        t.FieldByName("ControlFile")->setAsString(codes);
        t.Post();
    }
    static void AddReel(const char* type, int qty = 3000)
    {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("ReelInfo.DB");
        t.Open();
        t.Append();
        t.FieldByName("ReelType")->setAsString(type);
        t.FieldByName("ReelQty")->setAsInteger(qty);
        t.FieldByName("Leader")->setAsInteger(10);
        t.FieldByName("Trailer")->setAsInteger(20);
        t.FieldByName("SizeType")->setAsString("S");
        t.Post();
    }
    static void AddSubType(const char* chip, const char* sub, const char* reel)
    {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("Sub_Type.DB");
        t.Open();
        t.Append();
        t.FieldByName("ChipType")->setAsString(chip);
        t.FieldByName("SubType")->setAsString(sub);
        t.FieldByName("BauNo")->setAsString("B1");
        t.FieldByName("ReelType")->setAsString(reel);
        t.Post();
    }

protected:
    // Declared ahead of dm_, so it is in place before the module is built and outlives it.
    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<TclsDMChip> dm_;
};

}  // namespace kvtest
