// The variant's PLC link additions against the soft PLC laid out as the variant's: the machine
// yield counter mirrored between DB3 and the registry, the cycle values and the module-timer
// switch, the per-class reject counters and the tube bin numbers of 16 tubes.
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "plc/PLCLinkHost.h"
#include "plc/PLCManager.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <map>
#include <string>
#include <vector>

namespace {

softplc::Config VariantLayout()
{
    softplc::Config config = softplc::Config::Defaults();
    config.UseVariantLayout();
    return config;
}

const char* kYieldKey = "\\Software\\Velmarke\\Kavron\\PCPLC";

struct ModuleTimerHost : IPLCLinkHost {
    bool fromModuleTimers = false;
    bool ReadCycleTimesFromModuleTimers() const override { return fromModuleTimers; }
};

class VariantLinkAdditions : public SoftPlcFixture {
protected:
    VariantLinkAdditions() : SoftPlcFixture(VariantLayout())
    {
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(3);
    }
    ~VariantLinkAdditions() override { CPLCManager::DestroyInstance(); }

    long Db3(int byte) { return Get("DB3.DBD" + std::to_string(byte)); }
    void WriteRegistry(const std::vector<std::pair<std::string, int>>& values)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(kYieldKey, true));
        for (const auto& [name, v] : values) reg.WriteInteger(name, v);
    }
    int Registry(const std::string& name)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        EXPECT_TRUE(reg.OpenKeyReadOnly(kYieldKey));
        EXPECT_TRUE(reg.ValueExists(name)) << name;
        return reg.ValueExists(name) ? reg.ReadInteger(name) : -1;
    }

    vcl::ScriptedDialogs dialogs_;
};

// Every counter's registry name with its DB3 double word, from the block's layout.
std::vector<std::pair<std::string, int>> YieldLayout()
{
    std::vector<std::pair<std::string, int>> rows = {{"GrossTotal_Yield", 80}, {"Total_Yield", 84}};
    for (int n = 1; n <= 20; ++n)
        rows.push_back({"SorterBin" + std::to_string(n) + "_Yield", 4 * (n - 1)});
    for (int n = 21; n <= 129; ++n)
        rows.push_back({"SorterBin" + std::to_string(n) + "_Yield", 4 * n + 36});
    for (int n = 1; n <= 6; ++n)
        rows.push_back({"Tape" + std::to_string(n) + "_Yield", 84 + 4 * n});
    return rows;
}

// The registry's zeros are no count to put back: the soft PLC's counts, held at or above them,
// stay as they are.
TEST_F(VariantLinkAdditions, AFirstStartCreatesEveryValueAsZeroAndLowersNoCountInDB3)
{
    Sim("BIN 7 5");
    Set("DB3.DBD552", 2);  // bin 129: the PLC's count of units it could not sort
    Set("DB3.DBD112", 4242);
    std::map<std::string, long> live;
    for (const auto& [name, byte] : YieldLayout()) live[name] = Db3(byte);
    ASSERT_EQ(live["SorterBin7_Yield"], 5);
    ASSERT_EQ(live["Total_Yield"], 5);
    TPCPLC link;
    EXPECT_EQ(dialogs_.count(), 0u);
    EXPECT_EQ(Registry("Others_Yield"), 0);
    for (const auto& [name, byte] : YieldLayout()) {
        EXPECT_EQ(Registry(name), 0) << name;
        EXPECT_EQ(Db3(byte), live[name]) << name << " at DBD" << byte;
    }
    EXPECT_EQ(Db3(552), 2);
    EXPECT_EQ(Db3(112), 4242) << "the two further lot counters are the soft PLC's";
}

// A soft PLC that restarted lost some counts and counted others on since: only the counts it
// holds lower than the saved ones take them back; each write touches its counter's own words.
TEST_F(VariantLinkAdditions, TheStartRaisesOnlyTheYieldCountsDB3HoldsLower)
{
    std::vector<std::pair<std::string, int>> saved;
    for (const auto& [name, byte] : YieldLayout()) saved.push_back({name, 300});
    WriteRegistry(saved);
    const struct {
        int byte;
        long live, expected;
    } cases[] = {
        {0, 340, 340},     // bin 1 counted on past the saved count
        {4, 299, 300},     // bin 2 lost one
        {80, 300, 300},    // the gross total, equal
        {84, 0, 300},      // the total, lost
        {88, 301, 301},    // tape 1
        {120, 0, 300},     // bin 21, the first after DBD112 and DBD116
        {548, 1000, 1000}  // bin 128
    };
    for (const auto& c : cases) Set("DB3.DBD" + std::to_string(c.byte), c.live);
    Set("DB3.DBD112", 7);
    Set("DB3.DBD116", 8);
    TPCPLC link;
    EXPECT_EQ(dialogs_.count(), 0u);
    for (const auto& c : cases) EXPECT_EQ(Db3(c.byte), c.expected) << "DBD" << c.byte;
    EXPECT_EQ(Db3(112), 7);
    EXPECT_EQ(Db3(116), 8);
}

TEST_F(VariantLinkAdditions, TheSavedCountsGoBackIntoDB3AndAMissingValueIsCreated)
{
    std::vector<std::pair<std::string, int>> saved;
    int v = 100;
    for (const auto& [name, byte] : YieldLayout())
        if (name != "SorterBin64_Yield") saved.push_back({name, v++});
    WriteRegistry(saved);
    TPCPLC link;
    for (const auto& [name, value] : saved) {
        int byte = 0;
        for (const auto& [n, b] : YieldLayout())
            if (n == name) byte = b;
        EXPECT_EQ(Db3(byte), value) << name;
    }
    EXPECT_EQ(Registry("SorterBin64_Yield"), 0);
    EXPECT_EQ(Db3(4 * 64 + 36), 0);
}

TEST_F(VariantLinkAdditions, EveryReadOfDB3IsSavedWithOthersAsTheGrossTotal)
{
    TPCPLC link;
    Sim("BIN 1 3");
    Sim("BIN 21 4");
    Sim("BIN 128 5");
    Set("DB3.DBD552", 6);
    Sim("TAPE 2 7");
    Set("DB3.DBD92", 7);
    ASSERT_EQ(link.ReadYieldData(), 1);
    for (const auto& [name, byte] : YieldLayout()) EXPECT_EQ(Registry(name), Db3(byte)) << name;
    EXPECT_EQ(Registry("GrossTotal_Yield"), 12);
    EXPECT_EQ(Registry("Others_Yield"), 12);
    EXPECT_EQ(Registry("SorterBin129_Yield"), 6);

    // A failed read saves nothing.
    Sim("BIN 1 1");
    Sim("FAULT DB3 UNREADABLE");
    EXPECT_EQ(link.ReadYieldData(), 0);
    EXPECT_EQ(dialogs_.last().caption, "PLC - Yield Data");
    EXPECT_EQ(Registry("SorterBin1_Yield"), 3);
}

TEST_F(VariantLinkAdditions, WithoutDB3TheStartSaysSoAndWritesNothing)
{
    CPLCManager::GetInstance()->RemoveDataBlock(3);
    WriteRegistry({{"SorterBin1_Yield", 9}});
    TPCPLC link;
    ASSERT_EQ(dialogs_.count(), 1u);
    EXPECT_EQ(dialogs_.last().text, "Unable to read DB3. Size must > 552 DWORD !");
    EXPECT_EQ(dialogs_.last().caption, "Machine Yield Counter");
    EXPECT_EQ(Db3(0), 0);
    EXPECT_EQ(Registry("SorterBin1_Yield"), 9);
}

// The cycle time's BCD digits in tens of milliseconds, and the units per hour in floating point.
TEST_F(VariantLinkAdditions, TheCycleValuesFollowDB1UnlessTheModuleTimersGiveThem)
{
    CPLCManager::DestroyInstance();
    ModuleTimerHost host;
    TPCPLC link;
    link.SetHost(&host);
    struct Case {
        uint16_t bcd;
        const char *cycle, *uph;
    };
    const Case cases[] = {
        {0x0000, "0MS", "0"},
        {0x0150, "1500MS", "2400"},  // 100 / 150 in integers would give
                                     // 0
        {0x0048, "480MS", "7500"},
        {0x0003, "30MS", "120000"},
        {0x0250, "2500MS", "1440"},
        {0xF250, "2500MS", "1440"},  // the top four bits are not the time's
    };
    for (const Case& c : cases) {
        Set("DB1.DBW10", c.bcd);
        Set("DB1.DBW14", 0x0012);
        ASSERT_EQ(link.ExchangeHandshake(), 0);
        EXPECT_EQ(link.CycleTimeText(), c.cycle);
        EXPECT_EQ(link.UphText(), c.uph) << c.cycle;
        EXPECT_EQ(link.TestTimeText(), "120MS");
    }
    EXPECT_EQ(link.MachineCycleTimeMs, 2500u);

    host.fromModuleTimers = true;
    link.SetCycleValues("2S 500MS", 2500, "1440", " 300MS");
    Set("DB1.DBW10", 0x0100);
    Set("DB1.DBW14", 0x0050);
    ASSERT_EQ(link.ExchangeHandshake(), 0);
    EXPECT_EQ(link.CycleTimeText(), "2S 500MS");
    EXPECT_EQ(link.UphText(), "1440");
    EXPECT_EQ(link.TestTimeText(), " 300MS");
    EXPECT_EQ(link.MachineCycleTimeMs, 2500u);
}

TEST_F(VariantLinkAdditions, TheRejectCountersAreDB12WordsFourHundredFiftyToEightHundredNinetyNine)
{
    CPLCManager::DestroyInstance();
    TPCPLC link;
    Sim("BUMP DB12.DBW900 11");
    Sim("BUMP DB12.DBW1000 12");
    Sim("BUMP DB12.DBW1798 13");
    std::vector<uint16_t> words(TPCPLC::RejectCounterWords);
    ASSERT_TRUE(link.ReadRejectCounters(words.data()));
    EXPECT_EQ(words[0], 11);
    EXPECT_EQ(words[50], 12);
    EXPECT_EQ(words[449], 13);
}

// A reject class's word restarted under the lot with a fresh image: the next read gives it what
// the soft PLC before was last seen holding on top of the new one's count (7 and 3), once;
// the class's own clear ("UR") or a new lot ("LN") sent before the restart leaves it at the new
// count. The range's last word (DBW1798) is carried as well as the others.
TEST_F(VariantLinkAdditions, ARestartedSoftPlcGetsTheRejectClassesBack)
{
    CPLCManager::DestroyInstance();
    struct Row {
        const char* name;
        int address;
        const char* letters;  // the clear sent before the restart, or none
        int value;
    };
    for (const Row& r :
         {Row{"class 20", 920, nullptr, 0}, Row{"class 20, its clear", 920, "UR", 20},
          Row{"class 94, its clear", 1086, "UR", 94},
          Row{"the last word, a new lot", 1798, "LN", 0}, Row{"the last word", 1798, nullptr, 0}}) {
        SCOPED_TRACE(r.name);
        const std::string word = "DB12.DBW" + std::to_string(r.address);
        const size_t at = size_t(r.address / 2 - 450);
        std::vector<uint16_t> words(TPCPLC::RejectCounterWords);
        TPCPLC link;
        auto before = plc32::Image::CreatePrivate(config_.layout);
        plc32::test::ScopedImage first(before);
        softplc::SoftPlc old(before, config_);
        ASSERT_EQ(old.Execute("SET " + word + " 7").rfind("OK", 0), 0u);
        ASSERT_TRUE(link.ReadRejectCounters(words.data()));
        ASSERT_EQ(words[at], 7);
        if (r.letters) ASSERT_TRUE(link.SendPlcCommand(r.letters, r.value));

        auto after = plc32::Image::CreatePrivate(config_.layout);
        plc32::test::ScopedImage restarted(after);
        softplc::SoftPlc plc(after, config_);
        ASSERT_EQ(plc.Execute("SET " + word + " 3").rfind("OK", 0), 0u);
        const long expected = r.letters ? 3 : 10;
        for (int read = 0; read < 2; ++read) {
            ASSERT_TRUE(link.ReadRejectCounters(words.data()));
            EXPECT_EQ(words[at], expected) << "read " << read;
            EXPECT_EQ(plc.Execute("GET " + word), "OK " + std::to_string(expected));
        }
    }
}

TEST_F(VariantLinkAdditions, SixteenTubesHaveTheirBinNumbersAndOthersChangeNothing)
{
    CPLCManager::DestroyInstance();
    TPCPLC link;
    const int tubeByte[16] = {106, 108, 112, 114, 116, 118, 120, 122,
                              152, 154, 156, 158, 180, 182, 184, 186};
    for (int b = 104; b <= 206; b += 2) Set("DB11.DBW" + std::to_string(b), 7000 + b);
    const std::vector<uint8_t> before = S7Bytes(11);
    const int32_t one[1] = {5};
    for (int tube : {0, 17, 24, 100}) {
        EXPECT_TRUE(link.SendTubeBinNo(tube, one));
        EXPECT_EQ(S7Bytes(11), before) << "tube " << tube;
    }
    int32_t all[16];
    for (int n = 0; n < 16; ++n) all[n] = 0x10000 + 40 + n;  // the low 16 bits go out
    ASSERT_TRUE(link.SendTubeBinNo(99, all));
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(Get("DB11.DBW" + std::to_string(tubeByte[n])), 40 + n) << "tube " << n + 1;
    for (int b : {104, 110, 124, 150, 160, 178, 188, 204})
        EXPECT_EQ(Get("DB11.DBW" + std::to_string(b)), 7000 + b) << "DBW" << b;
    ASSERT_TRUE(link.SendTubeBinNo(13, one));
    EXPECT_EQ(Get("DB11.DBW180"), 5);
    Sim("FAULT DB11 UNREADABLE");
    EXPECT_FALSE(link.SendTubeBinNo(1, one));
}

}  // namespace
