// The SECS/GEM link's hooks into the PLC's user settings, the master data and the program's
// version, over the program's own binding: the host's recipe select and the settings put the
// unit-validation bit into the soft PLC's DB52, the recipe list is the chip types of the master
// data, variable 112 is the program's version, variable 108 the lot's package type, and a reel's
// required quantity takes user word 1.
// Against the converter's simulator and the soft PLC laid out as the variant's, in this process.
#include "app/RestBinding.h"
#include "core/GlobalVariable.h"
#include "platform/db/Table.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Files.h"
#include "plc/PLCUserSettings.h"
#include "secsgem/SecsGemClient.h"
#include "sim/secsgem/Converter.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeLinkTimer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

class SecsGemSettingsTest : public SoftPlcFixture {
protected:
    SecsGemSettingsTest() : converter_("127.0.0.1", 0)
    {
        std::string error;
        EXPECT_TRUE(converter_.Start(&error)) << error;
        EXPECT_TRUE(db52_.Activate());
        globals_.StartLotNo = "LOT1";
        BindSecsGemSettings(links_, [this] { return &db52_; });
    }

    // A client made now (its construction writes the stored switch), connected.
    void Connect()
    {
        client_ = std::make_unique<TSecsGemTHDataClientTCPIP>(
            &globals_, links_, std::make_unique<kvtest::FakeLinkTimer>());
        client_->SetIPPort(converter_.Port());
        client_->Connect();
        ASSERT_TRUE(
            kvtest::SpinUntil([&] { return client_->Connected && converter_.HasHandler(); }));
        client_->MachineID = "EQ01";
    }

    // The client's answer to the host's command.
    secsgemsim::Frame Ask(const std::string& command, const std::string& tid,
                          const std::string& third)
    {
        EXPECT_TRUE(converter_.SendCommand(command, "EQ01", tid, third));
        secsgemsim::Frame f;
        const std::string reply = command == "REC_LIST"    ? "REC_LIST_REPLY"
                                  : command == "VID_QUERY" ? "VID_QUERY_REPLY"
                                                           : "CMD_ACK";
        EXPECT_TRUE(kvtest::SpinUntil([&] { return converter_.FindReply(reply, tid, f); }))
            << command;
        return f;
    }

    long UnitValidationBit() { return Get("DB52.DBX155.7"); }

    secsgemsim::Converter converter_;
    CPLCUserSettings db52_;
    TGlobalVariable globals_;
    TSecsGemLinks links_;
    std::unique_ptr<TSecsGemTHDataClientTCPIP> client_;
};

// The stored switch reaches the PLC when the link is made; each recipe select's UNITVALIDATION
// then sets or clears the bit once its lot has started, and the neighbouring bits of the byte
// stay as they were.
TEST_F(SecsGemSettingsTest, TheRecipeSelectsUnitValidationIsThePlcsBit)
{
    links_.RequestNewLot = [](const AnsiString&) { return true; };
    links_.SecsGemRemoteNewLot = [](const AnsiString&, const AnsiString&, const AnsiString&,
                                    const AnsiString&) { return 0; };
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(TSecsGemTHDataClientTCPIP::RegistryKey, true));
        reg.WriteBool("ActivatePPUpdate", true);
    }
    db52_.SetHandshakeBit(5, 2, true);  // DB52.DBX155.1, the other-reject bins' bit
    db52_.WriteUserSettings();
    Connect();
    EXPECT_EQ(UnitValidationBit(), 1);
    const struct {
        const char* params;
        long bit;
    } cases[] = {
        {"LOTID,L-1;UNITVALIDATION,0", 0},    {"LOTID,L-2;UNITVALIDATION,1", 1},
        {"LOTID,L-3;UNITVALIDATION,01", 0},   {"LOTID,L-4;unitvalidation,1", 1},
        {"LOTID,L-5;UNITVALIDATION,true", 0},
    };
    int tid = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params);
        const auto f = Ask("PP-SELECT", std::to_string(++tid), c.params);
        EXPECT_EQ(f.Value("ECD"), "0");
        EXPECT_EQ(UnitValidationBit(), c.bit);
        EXPECT_EQ(Get("DB52.DBX155.1"), 1);
    }
}

// The recipe list is the ChipType field of every row of "Chip_Type.DB" in the order the table
// gives them; without the table the list is empty and the host still gets its answer.
TEST_F(SecsGemSettingsTest, TheRecipeListIsTheChipTypesOfTheMasterData)
{
    Connect();
    EXPECT_EQ(Ask("REC_LIST", "20", "").Value("PPID_LIST"), "");
    ForceDirectories("DB\\");
    db::TTable t;
    t.setDatabaseName("Orvo");
    t.setTableName("Chip_Type.DB");
    t.FieldDefs()->Add("ChipType", db::ftString, 30);
    t.FieldDefs()->Add("ControlFile", db::ftString, 60);
    t.CreateTable();
    t.Open();
    for (const char* chip : {"QFN48-B", "QFN48-A", "SOT23"}) {
        t.Append();
        t.FieldByName("ChipType")->setAsString(chip);
        t.FieldByName("ControlFile")->setAsString("#R1");
        t.Post();
    }
    t.Close();
    EXPECT_EQ(Ask("REC_LIST", "21", "").Value("PPID_LIST"), "QFN48-B,QFN48-A,SOT23");
}

TEST_F(SecsGemSettingsTest, VariableOneHundredTwelveIsTheProgramsVersion)
{
    Connect();
    EXPECT_EQ(Ask("VID_QUERY", "30", "112").Value("VID_VALUE"), "5.4.1.01 P15");
}

// Variable 108 is the package type the lot start's control codes gave, read when the host asks.
TEST_F(SecsGemSettingsTest, VariableOneHundredEightIsTheLotStartsPackageType)
{
    AnsiString package = "PKGDEFAULT";
    BindSecsGemSettings(
        links_, [this] { return &db52_; }, [&] { return package; });
    Connect();
    EXPECT_EQ(Ask("VID_QUERY", "31", "108").Value("VID_VALUE"), "PKGDEFAULT");
    package = "PKGB";
    EXPECT_EQ(Ask("VID_QUERY", "32", "108").Value("VID_VALUE"), "PKGB");
}

// A reel is complete when the taped count equals the required quantity plus user word 1 of
// DB52 (DBW2), as the operator set it: event 105 goes for a complete reel only.
TEST_F(SecsGemSettingsTest, AReelIsCompleteAtItsRequiredQuantityPlusUserWordOne)
{
    links_.TapedCount = [](int) { return 3000u; };
    links_.RequiredQuantityCaption = [](int) { return AnsiString("2990"); };
    Connect();
    client_->LotID = "HL-5";
    client_->SetTapeLabelData(1, "LBL0001234");
    const struct {
        int word;
        bool complete;
    } cases[] = {{11, false}, {10, true}, {0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        db52_.SetLabelWord(1, c.word);
        converter_.ClearFrames();
        client_->AppendTapeDatalog(1, "1", "U-A");
        client_->FinishReel(1);
        kvtest::Spin(50ms);
        bool event105 = false;
        for (const auto& f : converter_.Frames())
            event105 = event105 || f.Value("EVENT_ID") == "105";
        EXPECT_EQ(event105, c.complete);
    }
}

}  // namespace
