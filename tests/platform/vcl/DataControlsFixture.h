#pragma once
#include "platform/db/Table.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/vcl/db/DB.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Two tables on the alias "Orvo", made afresh for every test: CtlBins (BinNo key, Tag of three
// characters, a category number) and CtlCategory (CatNo key, Name), the pair a lookup needs.
// Data sources and a form to put the controls on; boxes answered by the scripted dialogs.
namespace vcltest {

class DataControls : public ::testing::Test {
protected:
    void SetUp() override
    {
        Recreate("CtlBins",
                 {{"BinNo", db::ftSmallint, 0, true},
                  {"Tag", db::ftString, 3, true},
                  {"CatNo", db::ftInteger, 0, false}},
                 "BinNo");
        Recreate("CtlCategory",
                 {{"CatNo", db::ftInteger, 0, true}, {"Name", db::ftString, 20, false}}, "CatNo");
        Open(bins, "CtlBins");
        Open(categories, "CtlCategory");
        binSource.setDataSet(&bins);
        categorySource.setDataSet(&categories);
    }

    struct FieldDef {
        const char* name;
        db::TFieldType type;
        int size;
        bool required;
    };
    static void Recreate(const char* name, const std::vector<FieldDef>& fields, const char* key)
    {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName(name);
        if (t.Exists()) t.DeleteTable();
        for (const FieldDef& f : fields) t.FieldDefs()->Add(f.name, f.type, f.size, f.required);
        t.IndexDefs()->Add("", key, {db::ixPrimary, db::ixUnique});
        t.CreateTable();
    }
    static void Open(db::TTable& t, const char* name)
    {
        t.setDatabaseName("Orvo");
        t.setTableName(name);
        t.Open();
    }
    void AddBin(int no, const std::string& tag, int category = 0)
    {
        bins.Append();
        bins.FieldByName("BinNo")->setAsInteger(no);
        bins.FieldByName("Tag")->setAsString(tag);
        if (category) bins.FieldByName("CatNo")->setAsInteger(category);
        bins.Post();
    }
    void AddCategory(int no, const std::string& name)
    {
        categories.Append();
        categories.FieldByName("CatNo")->setAsInteger(no);
        categories.FieldByName("Name")->setAsString(name);
        categories.Post();
    }

    // Keys as the operator types them into a widget.
    static void Type(QWidget* widget, const QString& text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
        }
    }
    static void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(widget, &press);
    }

    vcl::ScriptedDialogs dialogs;
    db::TTable bins;
    db::TTable categories;
    vcl::TDataSource binSource{nullptr};
    vcl::TDataSource categorySource{nullptr};
    vcl::TForm form{nullptr};  // last, so its controls go before the sources and tables
};

}  // namespace vcltest
