#pragma once
// The fault table of a tape station's reel-label reader, shared by both programs' stations: one
// reel's scan under each fault a reader shows, then the next reel's scan answered as it should be.
// Each scan is judged on its own label or its no-read, nothing is counted twice, the next reel's
// own label is taken (no cascade), and the operator is told once, of the no-read only. (A repeat
// that arrives once the next reel's scan runs cannot be told from a new reel that kept its old
// label, a duplicate the scan must find: no row.)
#include "links/scan/BarcodeGUI.h"
#include "sim/reelscanner/ReelScannerSim.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kvtest {

// One reel's scan under a reader's fault.
struct ReaderFaultRow {
    const char* condition;
    const char* knob;             // before the reel's scan
    std::function<void()> fault;  // on the reel's scan, triggered
    bool own;  // the reel's scan costs no error: it ends on its own label (or expires unanswered)
};

// Reel n's own labels, one per layout: a reel's label is never another's (a repeat is a
// duplicate). The match codes that take them are in each helper's comment.
// SetMatchCode("40711", "2500", "07B", "LOT5", "B6", "")
inline std::string QXReelLabel(int reel)
{
    return "X40711Q2500G07BS" + std::to_string(800 + reel) + ",LOT5,B6";
}
// SetMatchCode("PRODUCT123", "00500", "GROUP1234567", "LOT45678901", "", "0326")
inline std::string DOReelLabel(int reel)
{
    return "PRODUCT123LOT45678901GROUP123456700500" + std::to_string(800 + reel) + "0326";
}

// The QM layout's, read once the station switched to its QM set; the same match code as QX.
inline std::string QX2DReelLabel(int reel)
{
    return "40711;B6;LOT5;2500;07B;" + std::to_string(800 + reel);
}
// A QX label whose grouping mark "#" switches a Microscan station to its QM set.
inline const char* const kQMSwitchLabel = "X40711Q2500G#S800,LOT5,B6";

// A fixture's station under the table: what the rows read of it, and the rows.
class ReelReaderSweep {
protected:
    virtual ~ReelReaderSweep() = default;

    virtual CBarcodeGUI& SweptGui() = 0;
    virtual reelscansim::ReelScanner& SweptSim() = 0;
    virtual std::vector<AnsiString> StationLines() = 0;  // since the last ClearLines
    virtual void ClearLines() = 0;
    virtual int Told() = 0;  // errors posted to the operator since the last ClearTold
    virtual void ClearTold() = 0;
    virtual std::size_t AbortsSent() = 0;
    virtual void TraceLabels(bool on) = 0;  // the debug trace, which tells each label dropped
    // The station's line for a label taken: one per reel scanned.
    virtual const char* TakenLine() const = 0;

    int Count(const std::string& text)
    {
        const std::vector<AnsiString> lines = StationLines();
        return int(std::count_if(lines.begin(), lines.end(), [&](const AnsiString& l) {
            return l.find(text) != std::string::npos;
        }));
    }
    // The next reel's scan, triggered; its own label is label_().
    void ScanNextReel()
    {
        ++reel_;
        SweptGui().SetNewReel(true);
        ASSERT_EQ(SweptSim().Execute(labelCommand_()), "OK");
        ASSERT_TRUE(SweptGui().TriggerScan())
            << SweptSim().Execute("LOG") << ::testing::PrintToString(StationLines());
    }
    // The reel's label sent by the reader unasked, times over in one write.
    void Resend(int times = 1)
    {
        std::string bytes;
        for (int i = 0; i < times; ++i) bytes += label_() + "\\r\\n";
        ASSERT_EQ(SweptSim().Execute("SEND " + bytes),
                  "OK " + std::to_string(std::size_t(times) * (label_().size() + 2)));
    }
    void NoRead()
    {
        ASSERT_TRUE(SpinUntil([&] { return Count("Scanner Timeout !") == 1; }));
    }
    void GoodRead()
    {
        ASSERT_TRUE(SpinUntil([&] { return Count("Good Read") == 1; }))
            << ::testing::PrintToString(StationLines());
    }
    // The reader's silence on the reel's trigger, seen by the simulator and read by the station.
    void Silenced()
    {
        ASSERT_TRUE(SpinUntil(
            [&] { return SweptSim().Execute("LOG").find("SILENT") != std::string::npos; }));
        Spin(std::chrono::milliseconds(20));
        EXPECT_EQ(Count("Good Read"), 0);
        EXPECT_TRUE(SweptGui().Scanning());
    }
    void Dropped(const char* why, int n)
    {
        ASSERT_TRUE(SpinUntil([&] { return Count(why) == n; }))
            << ::testing::PrintToString(StationLines());
    }

    // The rows whose faults look alike on every reader (split: the knob that cuts the label).
    std::vector<ReaderFaultRow> SharedRows(const char* split)
    {
        return {
            {"the reader answers a no-read", "NOREAD 1", [this] { NoRead(); }, false},
            {"the label comes twice, after its reel took it", nullptr,
             [this] {
                 GoodRead();
                 Resend();
                 Dropped("Label repeated after its scan: dropped", 1);
             },
             true},
            {"the label split across reads", split,
             [this] {
                 GoodRead();
                 ASSERT_EQ(SweptSim().Execute("SPLIT OFF"), "OK");
             },
             true},
            // The reader's buffer let go at once: the label and two repeats of it in one read.
            {"a burst of the label three times in one read", "SILENT 1",
             [this] {
                 Silenced();
                 Resend(3);
                 GoodRead();
                 Dropped("Label repeated after its scan: dropped", 2);
             },
             true},
        };
    }
    // The rows of a reader with no countdown of the program's own: it reports its no-read itself,
    // and a read it never ends is stopped at the scan's expiry point.
    std::vector<ReaderFaultRow> ExpiryRows()
    {
        return {
            {"the label comes after the no-read ended the scan", "NOREAD 1",
             [this] {
                 NoRead();
                 Resend();
                 Dropped("Label after the no-read ended the scan", 1);
             },
             false},
            // It counts nothing.
            {"the answer never comes: the scan expires", "SILENT 1",
             [this] {
                 Silenced();
                 SweptGui().UpdateScanByIndex(190);  // interval 200, expiry 15 units before it
                 ASSERT_TRUE(SpinUntil([&] { return !SweptGui().Scanning(); }));
             },
             true},
            // The expiry counted nothing (the reader's own no-read would): the reel's own label,
            // late, is its good read.
            {"the label comes after the scan expired", "SILENT 1",
             [this] {
                 Silenced();
                 SweptGui().UpdateScanByIndex(190);
                 ASSERT_TRUE(SpinUntil([&] { return !SweptGui().Scanning(); }));
                 Resend();
                 GoodRead();
             },
             true},
            // Slow but healthy: the label comes while the scan still waits for it.
            {"the label comes late, while its scan still runs", "SILENT 1",
             [this] {
                 Silenced();
                 Resend();
                 GoodRead();
             },
             true},
        };
    }

    // A Microscan station's first read of a label with the grouping mark "#" switches it to its
    // QM set, whose reads the shared reader triggers with a character of its own, and which keeps
    // the station until the next reel's setup: the reels after it are read on the QM set.
    void SwitchToQM()
    {
        label_ = [this] { return QX2DReelLabel(reel_); };
        labelCommand_ = [this] { return "LABELS " + std::string(kQMSwitchLabel) + "|" + label_(); };
        ASSERT_NO_FATAL_FAILURE(ScanNextReel());
        ASSERT_NO_FATAL_FAILURE(GoodRead());
        ASSERT_EQ(Count("Switch to Scanning Set 2"), 1);
        EXPECT_EQ(SweptSim().Execute("LOG").find("IGNORED"), std::string::npos);
        labelCommand_ = [this] { return "LABEL " + label_(); };
    }
    // The rows of the QM reads: a Microscan's, and the first read's label again once the switch
    // took it, which is no label of the QM layout and no reel's.
    std::vector<ReaderFaultRow> QMRows()
    {
        const auto again = [this] {
            const std::string label = kQMSwitchLabel;
            ASSERT_EQ(SweptSim().Execute("SEND " + label + "\\r\\n"),
                      "OK " + std::to_string(label.size() + 2));
            Dropped("Label of the switch repeated: dropped", 1);
        };
        std::vector<ReaderFaultRow> rows = ExpiryRows();
        rows.push_back({"the first read's label again, after the reel took its own", nullptr,
                        [this, again] {
                            GoodRead();
                            again();
                        },
                        true});
        rows.push_back({"the first read's label again, while the QM read runs", "SILENT 1",
                        [this, again] {
                            Silenced();
                            again();
                            Resend();
                            GoodRead();
                        },
                        true});
        return rows;
    }

    // Each row's reel, then the next reel's scan answered as it should be.
    void Sweep(std::vector<ReaderFaultRow> rows, const std::vector<ReaderFaultRow>& own)
    {
        rows.insert(rows.end(), own.begin(), own.end());
        TraceLabels(true);
        for (const ReaderFaultRow& row : rows) {
            SCOPED_TRACE(row.condition);
            ClearLines();
            ClearTold();
            ASSERT_EQ(SweptSim().Execute("LOG CLEAR"), "OK");
            if (row.knob) {
                ASSERT_EQ(SweptSim().Execute(row.knob), "OK");
            }
            ASSERT_NO_FATAL_FAILURE(ScanNextReel());
            ASSERT_NO_FATAL_FAILURE(row.fault());
            // A no-read's line, too, is shown before the reader's side counts it.
            const int errors = row.own ? 0 : 1;
            EXPECT_TRUE(SpinUntil([&] { return SweptGui().Errors() == errors; }))
                << "counted once: " << SweptGui().Errors();
            ClearLines();
            ASSERT_NO_FATAL_FAILURE(ScanNextReel());
            ASSERT_NO_FATAL_FAILURE(GoodRead());
            // The good read's line comes before its reset of the count, on the reader's side.
            EXPECT_TRUE(SpinUntil([&] { return SweptGui().Errors() == 0; }))
                << "errors after the good read: " << SweptGui().Errors();
            EXPECT_EQ(Count(TakenLine()), 1) << ::testing::PrintToString(StationLines());
            EXPECT_EQ(Told(), row.own ? 0 : 1);
            EXPECT_EQ(AbortsSent(), 0u);
        }
    }

    int reel_ = 0;
    std::function<std::string()> label_;
    // The simulator's command that gives the reel's trigger its label (LABEL, or LABELS for a
    // station that reads twice).
    std::function<std::string()> labelCommand_ = [this] { return "LABEL " + label_(); };
};

}  // namespace kvtest
