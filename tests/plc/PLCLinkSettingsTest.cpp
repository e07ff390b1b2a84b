/*
 * Checks that settings reach the PLC through CPLCLinkSettings, the host that TPCPLC asks for its
 * values. The host refers to the settings object rather than to a snapshot, so fields changed
 * after SetHost still go out with the next send, and Get or the log shows the result.
 */
#include "plc/PLCLinkSettings.h"

#include "core/GlobalVariable.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "plc/PCPLC.h"
#include "tests/plc/SoftPlcFixture.h"

#include <gtest/gtest.h>

namespace {

using LinkSettings = SoftPlcFixture;

TEST_F(LinkSettings, TheLinkSendsWhatTheSettingsObjectHoldsNow)
{
    vcl::ScriptedDialogs dialogs;
    TGlobalVariable settings;
    CPLCLinkSettings host(settings);
    TPCPLC link;
    link.SetHost(&host);

    settings.Tape2SizeSet = 12;
    settings.Tape2LeaderSet = 40;
    settings.Tape2TrailerSet = 41;
    settings.MCBinForTape2MCResult1 = 7;
    settings.MCBinForTape2MCResult2 = 99;
    ASSERT_TRUE(link.SendTapeSettings(2));
    EXPECT_EQ(Get("DB11.DBW54"), 12);
    EXPECT_EQ(Get("DB11.DBW56"), 40);
    EXPECT_EQ(Get("DB11.DBW58"), 41);
    EXPECT_EQ(Get("DB11.DBW96"), 7) << "the first machine-result bin";

    settings.ActivatedTS6 = true;
    settings.ActivateIXE = true;
    ASSERT_TRUE(link.SendStationActivation());
    EXPECT_EQ(Get("DB14.DBB19"), 1);
    EXPECT_EQ(Get("DB14.DBB9"), 0);
    EXPECT_EQ(Get("DB14.DBB21"), 1);

    settings.UseTapeConsecutiveEmptyPocket = true;
    ASSERT_EQ(link.ExchangeHandshake(), 0);
    EXPECT_EQ(Get("DB1.DBX23.2"), 1);

    settings.FirstBinNo = 5;
    settings.SecondBinNo = 6;
    link.SendRetestFirstBinNo();
    Scans();
    link.SendRetestSecondBinNo();
    Scans();
    EXPECT_EQ(LogCount("MAILBOX RA 5"), 1u);
    EXPECT_EQ(LogCount("MAILBOX RB 6"), 1u);

    // Until the test program is verified the request to stop stands; the permitted call clears it.
    // The two calls together leave one dialog.
    link.StopRequest = true;
    EXPECT_FALSE(link.CheckManualModeAllowed());
    settings.TestProgramVerified = true;
    EXPECT_TRUE(link.CheckManualModeAllowed());
    EXPECT_FALSE(link.StopRequest);
    EXPECT_EQ(dialogs.count(), 1u);

    // Numbers 0 and 7 lie outside the tapes and stations, and are answered with 0 or false.
    EXPECT_EQ(host.TapeSizeSet(0), 0);
    EXPECT_EQ(host.TapeSizeSet(7), 0);
    EXPECT_FALSE(host.ActivatedTS(7));
    link.SetHost(nullptr);
}

}  // namespace
