#pragma once
// The main window with the master-data module and the login dialogs, the way the program makes
// them, and a user table filled by the test.
#include "core/PasswordHash.h"
#include "platform/db/Table.h"
#include "tests/ui/main/MainWindowFixture.h"
#include "model/DMChip.h"
#include "ui/setup/Password.h"
#include "ui/setup/PasswordDlgChange.h"

#include <map>
#include <string>

namespace kvtest {

// Hashes are costly to make: each password's is made once per test binary.
inline AnsiString HashOf(const std::string& password)
{
    static std::map<std::string, AnsiString> made;
    auto it = made.find(password);
    if (it != made.end()) return it->second;
    AnsiString hash;
    EXPECT_TRUE(CPasswordHash::Hash(password, hash));
    return made[password] = hash;
}

class LoginTest : public MainWindowTest {
protected:
    LoginTest()
    {
        main_ = Create();
        frmMainForm = main_.get();
        dm_ = std::make_unique<TclsDMChip>(nullptr);
        clsDMChip = dm_.get();
        change_ = std::make_unique<TfrmPasswordDlgChange>(nullptr);
        frmPasswordDlgChange = change_.get();
        login_ = std::make_unique<TfrmPassword>(nullptr);
        frmPassword = login_.get();
    }
    ~LoginTest() override
    {
        frmPassword = nullptr;
        login_.reset();
        frmPasswordDlgChange = nullptr;
        change_.reset();
        clsDMChip = nullptr;
        dm_.reset();
        frmMainForm = nullptr;
        main_.reset();
    }

    // A row of the user table; `password` as stored (a hash or a clear value).
    static void AddUser(const char* id, const char* name, int level, const AnsiString& password)
    {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("access.DB");
        t.Open();
        t.Append();
        t.FieldByName("Staff ID")->setAsString(id);
        t.FieldByName("Name")->setAsString(name);
        t.FieldByName("Access Level")->setAsInteger(level);
        t.FieldByName("Password")->setAsString(password);
        t.Post();
    }
    static AnsiString StoredPassword(const char* id)
    {
        db::TTable t;
        t.setDatabaseName("Orvo");
        t.setTableName("access.DB");
        t.Open();
        for (t.First(); !t.Eof(); t.Next())
            if (t.FieldByName("Staff ID")->AsString() == id)
                return t.FieldByName("Password")->AsString();
        return "<none>";
    }
    // Types a staff ID as the operator does and leaves the box.
    static void EnterStaffID(TfrmPassword& f, const AnsiString& id)
    {
        f.txtEditStaffID->setText(id);
        f.txtEditStaffIDExit(f.txtEditStaffID);
    }
    AnsiString Status() const { return main_->barMainStatusBar->Panels()->Items(1)->Text(); }
    // The boxes shown since the last call, as "caption | text".
    std::vector<std::string> TakeBoxes()
    {
        std::vector<std::string> out;
        for (const vcl::DialogBox& b : dialogs.boxes())
            if (b.kind == vcl::DialogBox::kMessageBox) out.push_back(b.caption + " | " + b.text);
        dialogs.clear();
        return out;
    }

    std::unique_ptr<TfrmMainForm> main_;
    std::unique_ptr<TclsDMChip> dm_;
    std::unique_ptr<TfrmPasswordDlgChange> change_;
    std::unique_ptr<TfrmPassword> login_;
};

}  // namespace kvtest
