/*
 * Drives CProcessBarcode from both ends without a real reader. Calls on the processor come out as
 * command strings in a ScriptedReader, and notices the tests raise on that reader go back into the
 * processor, whose verdicts TestProcessor logs as strings in call order. Station wires the two
 * together, and the tests compare the logs with expected lists. Notices are handled inside the
 * Notify call, so a test can check the hooks straight after raising one.
 */
#include "links/scan/ProcessBarcode.h"
#include "links/scan/BarcodeLabelFixed.h"
#include "platform/registry/Registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A reader of our own as the processor drives it: it records the commands and lets a test raise
// its notices; `fail` makes every command fail.
class ScriptedReader : public IBarcodeScanner {
public:
    TObserverList& GetObservers() override { return observers_; }
    // Stays true even while `fail` is set, so the failures seen in these tests come from the
    // commands themselves.
    bool IsOpen() const override { return true; }
    bool Enable(bool on) override { return Record(on ? "enable" : "disable"); }
    bool SetTriggerMode(bool on) override
    {
        return Record(on ? "trigger-mode" : "no-trigger-mode");
    }
    bool Trigger(std::uint16_t t) override
    {
        // Record runs first, so an attempt is logged even when `triggerFails` turns its result
        // into false. `answer` then runs inside this call, which nests the reply within the
        // processor's own StartScan or TriggerScan.
        const bool ok = Record("trigger " + std::to_string(t)) && !triggerFails;
        if (ok && answer) answer();
        return ok;
    }
    bool StopTrigger() override { return Record("stop"); }
    bool CheckStatus() override { return Record("status"); }
    bool QueryReadTimeout() override { return Record("query"); }
    bool SetReadTimeout(std::uint16_t t) override { return Record("timeout " + std::to_string(t)); }

    bool Record(const std::string& what)
    {
        commands.push_back(what);
        return !fail;
    }
    std::vector<std::string> commands;
    bool fail = false;
    // Fails the trigger alone; enable and trigger-mode still succeed, so a scan gets as far as
    // being triggered.
    bool triggerFails = false;
    // A reader on a fast line: its reply is handled before Trigger has returned.
    std::function<void()> answer;

private:
    TObserverList observers_;
};

class TestProcessor : public CProcessBarcode {
public:
    using CProcessBarcode::CProcessBarcode;
    // Kept in call order. Tests clear it between phases so that a comparison covers just what the
    // next step caused.
    std::vector<std::string> hooks;
    // Holds the latest trace only, since each one overwrites the last; check it before raising
    // another notice.
    AnsiString lastTrace;

protected:
    void OnSwitchScanningSet(int id) override { hooks.push_back("switch " + std::to_string(id)); }
    void OnCommError(unsigned code) override
    {
        hooks.push_back("comm-error " + std::to_string(code));
    }
    void OnCommTimeout() override { hooks.push_back("comm-timeout"); }
    void OnScannerTimeout() override { hooks.push_back("scanner-timeout"); }
    void OnScanStarted() override { hooks.push_back("started"); }
    void OnScanStopped() override { hooks.push_back("stopped"); }
    void OnLabelScanned(bool) override { hooks.push_back("scanned"); }
    void OnGoodMatch() override { hooks.push_back("good"); }
    void OnLabelStringMismatch() override { hooks.push_back("string-mismatch"); }
    void OnLabelMismatch() override { hooks.push_back("mismatch"); }
    void OnLabelDuplicate() override { hooks.push_back("duplicate"); }
    void OnInvalidLabel() override { hooks.push_back("invalid"); }
    void OnDebugText(const AnsiString& trace) override { lastTrace = trace; }
    void OnPartNumberData(const AnsiString&) override { hooks.push_back("part"); }
    void OnReadTimeOutData(const AnsiString&) override { hooks.push_back("read-timeout-data"); }
    void OnScanningExpired() override { hooks.push_back("expired"); }
    void OnMaximumErrorCount() override { hooks.push_back("max-errors"); }
    void OnNewReelLabel() override { hooks.push_back("new-reel"); }
    void OnMaxErrorCountAllowableUponTapeBplError(std::uint16_t limit) override
    {
        hooks.push_back("max-label-errors " + std::to_string(limit));
    }
};

// Hooks other than scan starts and stops.
std::vector<std::string> Outcomes(const std::vector<std::string>& hooks)
{
    // Keeps the order of what remains. Tests that care where a start or stop falls compare `hooks`
    // itself.
    std::vector<std::string> out;
    for (const auto& h : hooks)
        if (h != "started" && h != "stopped" && h != "scanned") out.push_back(h);
    return out;
}

// The order of the members matters: the processor is built with the reader's address and must be
// destroyed before it, so `reader` has to be declared first.
struct Station {
    Station() : processor(&reader, new CBarcodeLabelQX) { processor.CommandPause = {}; }
    void Label(const char* text) { reader.Notify("OnDataAvailable", Variant(AnsiString(text))); }
    ScriptedReader reader;
    TestProcessor processor;
};

TEST(ProcessBarcode, ScanTimingIsCheckedAndRefusedWhileSwitchedOff)
{
    Station s;
    struct Case {
        unsigned interval, expire;
        bool ok;
    };
    // With an interval of 100, an expiry of 4 is refused and 5 accepted, while 51 is refused
    // again. The pair 0/0 is also valid; coming last, it is the one in force when the interval is
    // read back as 0 below.
    for (const Case& c : {Case{50, 15, false}, Case{100, 51, false}, Case{100, 4, false},
                          Case{100, 5, true}, Case{0, 0, true}}) {
        EXPECT_EQ(s.processor.SetScanTiming(c.interval, c.expire), c.ok)
            << c.interval << "/" << c.expire;
    }
    EXPECT_EQ(s.processor.ScanIntervalQty(), 0u);
    s.processor.SetEnabled(false);
    // The next test sees 200/15 accepted, so this refusal comes from the processor being switched
    // off and not from the values.
    EXPECT_FALSE(s.processor.SetScanTiming(200, 15));
}

TEST(ProcessBarcode, QuantityPointsStartAndExpireScans)
{
    struct Case {
        unsigned interval, expire;
        bool autoNoRead;
        std::vector<std::string> events;  // "start q" and "expire q"
    };
    // With 200/15 the scan begun at 200 stays open until 385, which is 15 units before the next
    // start at 400. With no interval there is a single scan, from 6 to 15, and with both at zero
    // there is none.
    const Case cases[] = {
        {200, 15, true, {"start 200", "expire 385", "start 400"}},
        {0, 15, true, {"start 6", "expire 15"}},
        {0, 15, false, {"start 6", "expire 15"}},
        {0, 0, true, {}},
    };
    for (const auto& c : cases) {
        Station s;
        ASSERT_TRUE(s.processor.SetScanTiming(c.interval, c.expire));
        s.processor.SetAutoSendNOREAD(c.autoNoRead);
        std::vector<std::string> events;
        for (unsigned q = 1; q <= 400; ++q) {
            // Sampled before each update, so an event is a change of Scanning() across one call. A
            // scan that started and ended within the same call would not show up here.
            const bool was = s.processor.Scanning();
            s.processor.UpdateScanByIndex(q);
            if (q == 1) {
                EXPECT_TRUE(s.processor.NewReel()) << "a new reel from the first unit";
            }
            if (!was && s.processor.Scanning()) events.push_back("start " + std::to_string(q));
            if (was && !s.processor.Scanning()) events.push_back("expire " + std::to_string(q));
        }
        EXPECT_EQ(events, c.events) << c.interval << "/" << c.expire;
        const auto outcomes = Outcomes(s.processor.hooks);
        // With automatic NOREAD on, an expiry raises no outcome hook and counts no error; with it
        // off, the one expiry raises "expired" and counts one.
        EXPECT_EQ(outcomes,
                  c.autoNoRead ? std::vector<std::string>{} : std::vector<std::string>{"expired"});
        EXPECT_EQ(s.processor.Errors(), c.autoNoRead ? 0 : 1);
    }
    // Without quantity points a scan started another way is stopped by the next quantity.
    Station s;
    ASSERT_TRUE(s.processor.SetScanTiming(0, 0));
    ASSERT_TRUE(s.processor.TriggerScan());
    // The reader is enabled and put into trigger mode before the trigger itself is sent; the
    // comparison pins that order.
    EXPECT_EQ(s.reader.commands, (std::vector<std::string>{"enable", "trigger-mode", "trigger 0"}));
    s.processor.UpdateScanByIndex(30);
    EXPECT_FALSE(s.processor.Scanning());
}

TEST(ProcessBarcode, ErrorLimitsRaiseTheirHooksAndStartAgainFromZero)
{
    Station s;
    s.processor.TriggerScan();
    // Each no-read counts as an error and the third reaches the limit, so "max-errors" follows the
    // third "scanner-timeout" and the count is back at zero.
    for (int i = 0; i < 3; ++i) s.reader.Notify("OnNoRead", Variant(AnsiString("NOREAD")));
    EXPECT_EQ(Outcomes(s.processor.hooks),
              (std::vector<std::string>{"scanner-timeout", "scanner-timeout", "scanner-timeout",
                                        "max-errors"}));
    EXPECT_EQ(s.processor.Errors(), 0);

    s.processor.hooks.clear();
    // Bad labels have a limit of their own. At 2 it is reached by the second invalid label, before
    // the general count gets to three, so "max-errors" is absent from the list.
    s.processor.SetMaxErrorCountAllowableUponTapeBplError(2);
    s.processor.TriggerScan();  // a label after the no-reads without one is theirs, dropped
    s.Label("garbage");
    s.Label("still garbage");
    EXPECT_EQ(Outcomes(s.processor.hooks),
              (std::vector<std::string>{"invalid", "invalid", "max-label-errors 2"}));

    s.processor.hooks.clear();
    s.processor.SetAllowErrorAbortTape(false);
    // Four errors go past the three that raised "max-errors" above, which shows that the limit no
    // longer resets the count.
    for (int i = 0; i < 4; ++i) s.reader.Notify("OnCommError", Variant(5u));
    EXPECT_EQ(s.processor.Errors(), 4) << "without aborting the count keeps growing";
    EXPECT_NE(s.processor.lastTrace.find("[Ignoring Maximum Error Count]"), std::string::npos);
}

TEST(ProcessBarcode, ANewReelsLabelBecomesTheMatchCode)
{
    Station s;
    // The first three parts are what a label carries after X, Q and G, so X17Q500GA2S001 fits. Its
    // serial S001 is not part of what is set here.
    s.processor.SetMatchCode("17", "500", "A2", "", "", "");
    s.processor.UpdateScanByIndex(1);
    ASSERT_TRUE(s.processor.NewReel());
    // The trailing CR and LF must not end up in the match code or the scanned data, as the checks
    // below compare both without them.
    s.Label("X17Q500GA2S001\r\n");
    EXPECT_EQ(Outcomes(s.processor.hooks), (std::vector<std::string>{"good", "new-reel"}));
    EXPECT_EQ(s.processor.MatchCodeText(), "X17Q500GA2S001");
    EXPECT_EQ(s.processor.ScannedData(), "X17Q500GA2S001");
    EXPECT_FALSE(s.processor.NewReel());

    s.processor.hooks.clear();
    // Once S001 has been adopted, the whole string counts: S002 differs only in its serial and is
    // a string mismatch, the adopted label is good, and X18 differs in a part set above and is a
    // plain mismatch.
    s.Label("X17Q500GA2S002");
    s.Label("X17Q500GA2S001");
    s.Label("X18Q500GA2S001");
    EXPECT_EQ(Outcomes(s.processor.hooks),
              (std::vector<std::string>{"string-mismatch", "good", "mismatch"}));

    // The same label on the next reel is a duplicate, unless duplicates are allowed.
    s.processor.hooks.clear();
    s.processor.SetNewReel(true);
    s.Label("X17Q500GA2S001");
    EXPECT_EQ(Outcomes(s.processor.hooks), (std::vector<std::string>{"duplicate"}));
    s.processor.hooks.clear();
    // The new-reel state is not set again here: the duplicate left it standing, so the repeated
    // label can still be accepted as the reel's first.
    s.processor.SetAllowDuplicateLabel(true);
    s.Label("X17Q500GA2S001");
    EXPECT_EQ(Outcomes(s.processor.hooks), (std::vector<std::string>{"good", "new-reel"}));
    EXPECT_NE(s.processor.lastTrace.find("[Allow Duplicate Label]"), std::string::npos);
}

TEST(ProcessBarcode, TheTraceNamesTheScannedLabelsLayout)
{
    struct Case {
        IBarcodeLabel* label;
        const char* type;
    };
    for (const Case& c :
         {Case{new CBarcodeLabelQX, "[Type=QX]"}, Case{new CBarcodeLabelQX2D, "[Type=QX2D]"},
          Case{new CBarcodeLabelDO, "[Type=DO]"}, Case{new CBarcodeLabelVS, "[Type=VS]"},
          Case{new CBarcodeLabelVSMLK, "[Type=VSMLK]"}}) {
        // Station always uses a QX label, so each layout gets its own pair here, again with the
        // reader declared first to outlive the processor.
        ScriptedReader reader;
        TestProcessor processor(&reader, c.label);
        processor.CommandPause = {};
        processor.UpdateScanByIndex(1);
        reader.Notify("OnDataAvailable", Variant(AnsiString("X17Q500GA2S001")));
        // The closing bracket in the tag matters, since without it "QX" would also match a QX2D
        // trace and "VS" a VSMLK one.
        EXPECT_NE(processor.lastTrace.find(std::string("[OnDataAvailable]") + c.type),
                  std::string::npos)
            << c.type << ": " << processor.lastTrace;
    }
}

TEST(ProcessBarcode, AReadOnlyScanOnlyReads)
{
    Station s;
    // Deliberately does not fit the label below; if a read-only scan were checked against it, a
    // mismatch hook would appear in the list.
    s.processor.SetMatchCode("99", "1", "Z", "", "", "");
    ASSERT_TRUE(s.processor.StartScan(false));
    s.Label("X17Q500GA2S001");
    EXPECT_TRUE(s.processor.WaitForScanResult(1000));
    EXPECT_EQ(s.processor.ScannedData(), "X17Q500GA2S001");
    // Stopped before the waiter is let go, scanned after: the scanned hook may wait for the
    // thread that waits for the result.
    EXPECT_EQ(s.processor.hooks, (std::vector<std::string>{"started", "stopped", "scanned"}));
    s.processor.hooks.clear();
    ASSERT_TRUE(s.processor.StartScan(false));
    s.reader.Notify("OnNoRead", Variant(AnsiString("NOREAD")));
    EXPECT_EQ(Outcomes(s.processor.hooks), (std::vector<std::string>{"scanner-timeout"}));
    // A no-read in a read-only scan is reported through its hook but not counted towards the error
    // limit.
    EXPECT_EQ(s.processor.Errors(), 0);
    EXPECT_FALSE(s.processor.WaitForScanResult(1)) << "the result was taken once";
}

// A reply handled before the trigger's send has returned is judged as the scan it answers: a
// read-only scan's label is its result, a production scan's is checked, and neither leaves the
// station marked as scanning.
TEST(ProcessBarcode, AReplyBeforeTheTriggerReturnsAnswersTheScanItWasTriggeredFor)
{
    for (std::uint8_t mode : {std::uint8_t(0), std::uint8_t(2)}) {
        for (bool production : {false, true}) {
            SCOPED_TRACE(std::string("mode ") + std::to_string(mode) +
                         (production ? ", production" : ", read-only"));
            Station s;
            s.processor.ScannerMode = mode;
            s.processor.SetMatchCode("99", "1", "Z", "", "", "");
            // "?" is no valid label, so it tells the two kinds of scan apart: a production scan
            // rejects it as invalid, a read-only one hands it back unchanged.
            s.reader.answer = [&] { s.Label("?"); };
            ASSERT_TRUE(s.processor.StartScan(production));
            EXPECT_FALSE(s.processor.Scanning());
            const std::vector<std::string> outcomes = Outcomes(s.processor.hooks);
            if (production) {
                EXPECT_EQ(outcomes, std::vector<std::string>{"invalid"});
                EXPECT_FALSE(s.processor.WaitForScanResult(1));
            } else {
                // The message is evaluated only when the check fails, that is when the list has an
                // element, so front() is never called on an empty one.
                EXPECT_TRUE(outcomes.empty()) << outcomes.front();
                EXPECT_TRUE(s.processor.WaitForScanResult(1000));
                EXPECT_EQ(s.processor.ScannedData(), "?");
            }
            EXPECT_EQ(s.processor.hooks.front(), "started") << "the start is told before the reply";
        }
    }
}

// A HoneyWell trigger that cannot be sent ends the scan it began: the station is not left
// scanning and its window is told the scan stopped.
TEST(ProcessBarcode, AHoneyWellTriggerThatFailsEndsTheScan)
{
    Station s;
    s.processor.ScannerMode = 2;
    s.reader.triggerFails = true;
    EXPECT_FALSE(s.processor.StartScan(false));
    EXPECT_FALSE(s.processor.Scanning());
    // The stop is told before the error, so a comm-error handler already finds the scan ended.
    EXPECT_EQ(s.processor.hooks, (std::vector<std::string>{"started", "stopped", "comm-error 0"}));
}

TEST(ProcessBarcode, AfterAnAbortTheNextNoticeIsDroppedOnAMicroscanOnly)
{
    for (std::uint8_t mode : {std::uint8_t(0), std::uint8_t(2)}) {
        Station s;
        s.processor.ScannerMode = mode;
        s.processor.TriggerScan();
        s.processor.AbortReel();
        // Drops the hooks of the trigger and the abort, leaving only what the late notice causes.
        s.processor.hooks.clear();
        s.reader.Notify("OnNoRead", Variant(AnsiString("NOREAD")));
        EXPECT_EQ(Outcomes(s.processor.hooks), mode == 2
                                                   ? std::vector<std::string>{"scanner-timeout"}
                                                   : std::vector<std::string>{})
            << int(mode);
        // Holds in both modes: after one notice the abort is over, whether that notice was dropped
        // or reported.
        EXPECT_FALSE(s.processor.AbortedReel());
    }
}

TEST(ProcessBarcode, AGroupingMarkSwitchesToTheSecondSetAndTriggersIt)
{
    ScriptedReader shared;  // outlives the station, which detaches from it
    Station s;
    s.processor.AddScanningSet(&shared, new CBarcodeLabelQX2D);
    s.processor.TriggerScan();
    // The "#" stands where the G part's value would be, and it is what moves the processor on to
    // set 2.
    s.Label("X17Q500G#S001");
    EXPECT_EQ(s.processor.ActiveSetID(), 2);
    EXPECT_EQ(s.processor.hooks.back(), "started");
    EXPECT_NE(std::find(s.processor.hooks.begin(), s.processor.hooks.end(), "switch 2"),
              s.processor.hooks.end());
    // The trigger is the last command the second reader received, so nothing such as a stop
    // followed it.
    EXPECT_EQ(shared.commands.back(), "trigger 0");
    s.processor.ResetToFirstScanSet();
    EXPECT_EQ(s.processor.ActiveSetID(), 1);
}

TEST(ProcessBarcode, LoadingFromAnEmptyKeyWritesEveryValue)
{
    Station s;
    s.processor.RegistryKey = "\\Software\\Velmarke\\Kavron\\Barcode\\Tape3";
    ASSERT_TRUE(s.processor.LoadScanSettings());
    // Reads the key through a separate registry object, so the checks see what was stored and not
    // what the processor holds in memory.
    registry::TRegistry reg;
    reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKeyReadOnly(s.processor.RegistryKey));
    std::vector<AnsiString> names;
    reg.GetValueNames(names);
    // The comparison includes the order of the names, so a value added to the settings has to be
    // added here at the matching place.
    EXPECT_EQ(names, (std::vector<AnsiString>{
                         "AllowDuplicateLabel", "AllowErrorAbortTape", "ActiveScanSetID",
                         "ScanData", "ScanInterval", "ScanExpire", "AutoSendNOREAD", "IsNewReel",
                         "IsCheckSerial", "IsManualTrigger", "ScannedLabelData"}));
    EXPECT_EQ(reg.ReadInteger("ScanInterval"), 200);
    EXPECT_EQ(reg.ReadString("ScannedLabelData"), "");

    // Saved settings come back into another processor of the station.
    s.processor.SetMatchCode("17", "500", "A2", "L1", "B1", "");
    ASSERT_TRUE(s.processor.SaveScanSettings());
    Station again;
    again.processor.RegistryKey = s.processor.RegistryKey;
    ASSERT_TRUE(again.processor.LoadScanSettings());
    // The match code is rebuilt with serial 000, as none was given, and the empty last part leaves
    // no trailing comma after B1.
    EXPECT_EQ(again.processor.MatchCodeText(), "X17Q500GA2S000,L1,B1");
}

TEST(ProcessBarcode, AFailedReaderCommandIsACommError)
{
    Station s;
    s.reader.fail = true;
    EXPECT_FALSE(s.processor.TriggerScan());
    EXPECT_FALSE(s.processor.StopScan());
    // No "started" appears, unlike when only the trigger fails: here the commands before it fail
    // too, and no scan is begun.
    EXPECT_EQ(s.processor.hooks, (std::vector<std::string>{"comm-error 0", "comm-error 0"}));
    // In this mode a failed status check makes TriggerScan return false without raising a comm
    // error; `fail` is still set from above.
    s.processor.ScannerMode = 1;
    s.processor.hooks.clear();
    EXPECT_FALSE(s.processor.TriggerScan()) << "a failed status check";
    EXPECT_TRUE(s.processor.hooks.empty());
}

}  // namespace
