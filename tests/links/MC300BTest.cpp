// The serial tester link against the tester simulator on a pty, and its receive parser fed
// directly with every split of one stream.
#include "links/tester/MC300B.h"

#include "platform/rtl/Clock.h"
#include "platform/serial/ComDevice.h"
#include "platform/serial/SerialPort.h"
#include "sim/tester/TesterSim.h"
#include "tests/support/EventLoop.h"
#include "tests/support/NoticeCounter.h"
#include "tests/support/PtyPair.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using CommDeviceRS232::fcKeep;

constexpr unsigned kPort = 4;
const std::string E = "\x1b";
// Built from a count because a string made from the literal "\0" would be empty. This byte ends a
// message on its way to the link.
const std::string Z(1, '\0');

// Every event of a link as one line: what a test compares.
struct EventLog {
    std::vector<std::string> lines;

    void Attach(TMC300B& t)
    {
        // The handlers keep a pointer to this log through the lambda, so the log has to stay in
        // place for as long as the link can raise events.
        auto add = [this](std::string s) { lines.push_back(std::move(s)); };
        t.OnZU300BResponse = [add](vcl::TObject*, EnumMCResponse c) {
            add("Response(" + std::to_string(c) + ")");
        };
        t.OnBinResult = [add](vcl::TObject*, bool r, int n) {
            add("Bin(" + std::to_string(r) + "," + std::to_string(n) + ")");
        };
        t.OnRS232BinResult = [add](vcl::TObject*, int bin, int sum, int size, bool valid) {
            add("RS232(" + std::to_string(bin) + "," + std::to_string(sum) + "," +
                std::to_string(size) + "," + std::to_string(valid) + ")");
        };
        auto str = [add](const char* name) {
            return [add, name](vcl::TObject*, const AnsiString& s) {
                // Control bytes are made readable, so an expected line can be written as plain
                // text: ESC "Q42" is logged as Unknown(<ESC>Q42).
                add(std::string(name) + "(" + testersim::TesterSim::Printable(s) + ")");
            };
        };
        t.OnRecordData = str("Record");
        t.OnRecordHeader = str("Header");
        t.OnDadudoSummaryData = str("Dadudo");
        t.OnBinQtySummaryData = str("BinQty");
        t.OnDatalogHeaderData = str("DatalogHeader");
        t.OnUnknownEscData = str("Unknown");
        t.OnTestLowYieldLimitTrigger = str("LowYield");
        t.OnConsecutiveTestFailTrigger = str("ConsecutiveFail");
        t.OnRemoteControl = [add](vcl::TObject*, const AnsiString& c, const AnsiString& d) {
            add("Remote(" + c + "," + d + ")");
        };
        t.OnLotFunction = [add](vcl::TObject*, const AnsiString& c, const AnsiString& d,
                                const AnsiString& chip) {
            add("Lot(" + c + "," + d + "," + chip + ")");
        };
        auto reel = [add](const char* name) {
            return [add, name](vcl::TObject*, const AnsiString& c, int id, const AnsiString& d) {
                add(std::string(name) + "(" + c + "," + std::to_string(id) + "," + d + ")");
            };
        };
        t.OnTapeReelData = reel("Tape");
        t.OnDetapeTapeReelData = reel("DetapeTape");
        t.OnDetapeReelData = reel("DetapeReel");
        t.OnAemulusResponse = [add](vcl::TObject*, EnumMCResponse c, const AnsiString& s) {
            add("Aemulus(" + std::to_string(c) + "," + s + ")");
        };
        // This event brings no text with it, so the handler fetches the text with ReadComm while
        // the event runs. That keeps two messages from one read apart, as in the test that cuts 20
        // characters into Data lines of 16 and 4.
        t.OnDataAvailable = [add, &t](vcl::TObject*) { add("Data(" + t.ReadComm() + ")"); };
        t.OnCommTimeout = [add](vcl::TObject*) { add("Timeout"); };
    }
};

// Moves the fake clock on whenever the code under test sleeps on it and the gate is open. A gate
// that stays shut for 5 s is overridden, so a missing answer fails the test instead of hanging it.
class Ticker {
public:
    Ticker(rtl::FakeClock& clock, std::chrono::milliseconds step,
           std::function<bool(int advances)> gate = {})
        : clock_(clock), thread_([this, step, gate] {
              // Counts this ticker's own steps. The gate receives the count, so a test can let the
              // first few steps through and hold back the later ones until something has happened.
              int advances = 0;
              // Measured on the real clock, because the fake one stands still while the gate is
              // shut. It restarts with every step made, so the 5 s limit applies to one standstill
              // and not to the whole test.
              auto shut = std::chrono::steady_clock::now();
              while (!stop_) {
                  // The short limit on this wait brings the loop back to stop_, so the
                  // destructor's join also ends when nothing sleeps on the fake clock.
                  if (!clock_.WaitForSleepers(1, 2ms)) continue;
                  if (gate && !gate(advances) && std::chrono::steady_clock::now() - shut < 5s) {
                      std::this_thread::sleep_for(100us);
                      continue;
                  }
                  shut = std::chrono::steady_clock::now();
                  clock_.Advance(step);
                  ++advances;
              }
          })
    {
    }
    // Blocks until the thread has left its loop. Whatever the gate refers to must therefore be
    // declared before the ticker, so that it is still alive while the gate can be called.
    ~Ticker()
    {
        stop_ = true;
        thread_.join();
    }

private:
    rtl::FakeClock& clock_;
    std::atomic<bool> stop_{false};
    // Stays the last member: the thread starts in the initializer list and uses clock_ and stop_
    // at once, so both must be constructed before it.
    std::thread thread_;
};

// A link whose port's write chunks a test can watch.
class TProbe : public TMC300B {
public:
    using TMC300B::Port;
    using TMC300B::TMC300B;
};

class MC300BTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The lambda holds the fixture's address, which is why TearDown has to replace the
        // resolver before the fixture is gone.
        serial::SetComDeviceResolver(
            [this](unsigned n) { return n == kPort ? pty.DevicePath() : std::string(); });
        sim = std::make_unique<testersim::TesterSim>(pty.FarFd());
        // Attached before the port opens, so that the first byte received already finds its
        // handlers in place.
        log.Attach(tester);
        ASSERT_TRUE(tester.OpenConnection(kPort, "9600,n,8,1", fcKeep));
    }
    void TearDown() override
    {
        // The link is closed before the simulator goes away, so it does not see its far end
        // vanish, and while log still exists: log is declared after tester and is destroyed before
        // it.
        tester.CloseConnection();
        sim.reset();
        serial::SetComDeviceResolver({});
    }
    // Sets the type at both ends of the line. Assigning tester.TesterType alone changes just the
    // link, which is enough where a test compares raw bytes.
    void SetType(int type)
    {
        tester.TesterType = static_cast<unsigned char>(type);
        ASSERT_TRUE(sim->SetKnob("type", type));
    }
    std::string WriteFile(const std::string& name, const std::string& content)
    {
        // Binary mode keeps "\r\n" as written. The temporary stream is closed at the end of this
        // statement, so the content is complete before an upload reads the file. A file of the
        // same name is overwritten.
        std::ofstream(name, std::ios::binary) << content;
        return name;
    }

    // Declared ahead of tester, so the fake clock is installed before the link is built and
    // outlives it.
    rtl::ScopedFakeClock clock;
    kvtest::PtyPair pty;
    kvtest::NoticeCounter notices;
    std::unique_ptr<testersim::TesterSim> sim;
    TProbe tester{nullptr};
    EventLog log;
};

// ---------------------------------------------------------------------------------------------
// Sending

struct SendRow {
    const char* name;
    std::function<bool(TMC300B&)> op;
    std::string bytes;                                // types 0, 2 and above 5
    std::vector<std::pair<int, std::string>> byType;  // where a type differs
    // What the call returns for a type that sends nothing. On type 0 EndLot sends nothing and
    // still reports success, while SendQMErrorNo sends nothing and reports false.
    bool okWhenNothingSent = true;
};

TEST_F(MC300BTest, EveryCommandPutsItsFrameOnTheWirePerTesterType)
{
    Ticker ticker(clock, 10ms);
    tester.StationID = 3;
    const std::string t5none = "";
    // Many rows follow one pattern: type 1 adds a CR behind the closing ESC "X", and type 5 sends
    // nothing. CountersReset is ESC "JM232" ESC "X" on type 0, the same plus CR on type 1, and
    // silence on type 5.
    const std::vector<SendRow> rows = {
        {"KeyboardEmulate", [](TMC300B& t) { return t.KeyboardEmulate(true); }, E + "J", {{5, ""}}},
        {"KeyboardEmulateOff",
         [](TMC300B& t) { return t.KeyboardEmulate(false); },
         E + "X",
         {{5, ""}}},
        {"KeyboardLock", [](TMC300B& t) { return t.KeyboardLock(true); }, E + "R1", {{5, ""}}},
        {"KeyboardUnlock", [](TMC300B& t) { return t.KeyboardLock(false); }, E + "R0", {{5, ""}}},
        {"ScreenUpdate", [](TMC300B& t) { return t.ScreenUpdate(); }, E + "M", {{5, ""}}},
        {"CountersRestore", [](TMC300B& t) { return t.CountersRestore(); }, E + "K", {{5, ""}}},
        {"CountersReset",
         [](TMC300B& t) { return t.CountersReset(); },
         E + "JM232" + E + "X",
         {{1, E + "JM232" + E + "X\r"}, {5, ""}}},
        {"StartOfTest", [](TMC300B& t) { return t.StartOfTest(); }, E + "G", {{5, ""}}},
        {"ResetSerial", [](TMC300B& t) { return t.ResetSerialConnection(); }, E + "Y", {{5, ""}}},
        {"ProgramSelect",
         [](TMC300B& t) { return t.TestProgramSelect(7); },
         E + "JM37\r" + E + "X",
         {{1, E + "JM37\r" + E + "X\r"}, {5, ""}}},
        {"SampleSize", [](TMC300B& t) { return t.SetSampleSize(25); }, E + "NW25\r\n", {{5, ""}}},
        {"SampleDistance",
         [](TMC300B& t) { return t.SetSampleDistance(3); },
         E + "NZ3\r\n",
         {{5, ""}}},
        {"CASBkgnd",
         [](TMC300B& t) { return t.CASBkgndMeasurement(); },
         E + "JM31\r" + E + "X" + E + "G" + E + "K",
         {{1, E + "JM31\r" + E + "X\r" + E + "G" + E + "K"}, {5, ""}}},
        {"DatalogOn",
         [](TMC300B& t) { return t.DatalogOn(odPrinter); },
         E + "JM4110" + E + "X",
         {{1, E + "JM4110" + E + "X\r"}, {5, ""}}},
        {"DatalogOff",
         [](TMC300B& t) { return t.DatalogOff(); },
         E + "JM40" + E + "X",
         {{1, E + "JM40" + E + "X\r"}, {5, ""}}},
        {"DatalogHeader",
         [](TMC300B& t) { return t.DatalogHeader(odScreen); },
         E + "JM421" + E + "X",
         {{1, E + "JM421" + E + "X\r"}, {5, ""}}},
        {"RecordOn",
         [](TMC300B& t) { return t.RecordOn(odPrinter); },
         E + "JM430" + E + "X",
         {{1, E + "JM430" + E + "X\r"}, {5, ""}}},
        {"RecordOff",
         [](TMC300B& t) { return t.RecordOff(); },
         E + "JM44" + E + "X",
         {{1, E + "JM44" + E + "X\r"}, {5, ""}}},
        {"RecordHeader",
         [](TMC300B& t) { return t.RecordHeader(odTerminal); },
         E + "JM452" + E + "X",
         {{1, E + "JM452" + E + "X\r"}, {5, ""}}},
        {"BinQtySummary",
         [](TMC300B& t) { return t.BinQtySummary(odPrinter); },
         E + "JM200" + E + "X",
         {{1, E + "JM200" + E + "X\r"}, {5, ""}}},
        {"BinDadudoSummary",
         [](TMC300B& t) { return t.BinDadudoSummary(odPrinter); },
         E + "JM210" + E + "X",
         {{1, E + "JM210" + E + "X\r"}, {5, E + "JM213X\r\n"}}},
        {"EndLot",
         [](TMC300B& t) { return t.EndLot(); },
         "",
         {{3, ":S \"Off\"\r"}, {4, E + "LE\r\n"}, {5, E + "LE\r\n"}}},
        {"CombineLot", [](TMC300B& t) { return t.CombineLot(); }, "", {{5, E + "LM\r\n"}}},
        {"LotInformation",
         [](TMC300B& t) { return t.LotInformationUpload("LOT9", true); },
         E + "PLOT9;3\r\n",
         {}},
        {"LotInformationNoStation",
         [](TMC300B& t) { return t.LotInformationUpload("LOT9", false); },
         E + "PLOT9\r\n",
         {}},
        {"HandlerData",
         [](TMC300B& t) { return t.SendHandlerData("DATA", "RX", "\r\n", false); },
         E + "RXDATA\r\n",
         {}},
        {"HandlerDataEscPost",
         [](TMC300B& t) { return t.SendHandlerData("D", "", "Q", true); },
         "D" + E + "Q",
         {}},
        {"ReplyNoData",
         [](TMC300B& t) { return t.SendReplyNoData("RY", "Z", true); },
         E + "RY" + E + "Z",
         {}},
        {"AckRemote",
         [](TMC300B& t) { return t.AckRemoteControlCmd("MF", "01"); },
         E + "RMF01\r\n",
         {}},
        // An empty answer still goes out as a whole frame.
        {"AckRemoteEmpty",
         [](TMC300B& t) { return t.AckRemoteControlCmd("MS", ""); },
         E + "RMS\r\n",
         {}},
        {"AckRemoteNoData",
         [](TMC300B& t) { return t.AckRemoteControlCmdNoData("AL"); },
         E + "RAL\r\n",
         {}},
        {"AckLotFunction",
         [](TMC300B& t) { return t.AckLotFunctionCmd("NP", "L1"); },
         E + "LNPL1\r\n",
         {}},
        {"BinFull",
         [](TMC300B& t) { return t.SendBinFullReachCmd("FR", "5"); },
         E + "LFR5\r\n",
         {}},
        {"QMErrorNo",
         [](TMC300B& t) { return t.SendQMErrorNo("E", 12); },
         "",
         {{5, E + "E12\r\n"}},
         false},
        {"QMTapeComplete",
         [](TMC300B& t) { return t.SendQMTapeCompleteReelInfo("a", "b", "c", "d", "e"); },
         "",
         {{5, E + "TCR,a,b,c,d,e\r\n"}},
         false},
        {"QMTapeIncomplete",
         [](TMC300B& t) { return t.SendQMTapeInCompleteReelInfo("a", "b", "c", "d", "e"); },
         "",
         {{5, E + "TAR,a,b,c,d,e\r\n"}},
         false},
        {"QMDetapeComplete",
         [](TMC300B& t) {
             // The detape variants carry one field more than the plain reel frames, and a D in
             // front of the command: TCR with five fields becomes DTCR with six.
             return t.SendQMTapeCompleteReelInfoWithDetapeInfo("a", "b", "c", "d", "e", "f");
         },
         "",
         {{5, E + "DTCR,a,b,c,d,e,f\r\n"}},
         false},
        {"QMDetapeIncomplete",
         [](TMC300B& t) {
             return t.SendQMTapeInCompleteReelInfoWithDetapeInfo("a", "b", "c", "d", "e", "f");
         },
         "",
         {{5, E + "DTAR,a,b,c,d,e,f\r\n"}},
         false},
        {"QMDetapeAbort",
         [](TMC300B& t) { return t.SendQMDetapeAbortReelInfo("a", "b", "c", "d", "e", "f", "g"); },
         "",
         {{5, E + "DDAR,a,b,c,d,e,f,g\r\n"}},
         false},
        {"NonESC", [](TMC300B& t) { return t.SendCmdNonESC("xy"); }, "xy", {}},
    };
    // Silence cannot be waited for, and some rows send nothing. The sentinel takes the same wire
    // behind the frame, so once it is the tail of what the simulator got, the bytes in front of it
    // are complete.
    const std::string sentinel = "~~";
    // Type 6 stands for the types above 5, which use the common frame.
    for (int type = 0; type <= 6; ++type) {
        tester.TesterType = static_cast<unsigned char>(type);
        for (const SendRow& row : rows) {
            std::string want = row.bytes;
            for (const auto& [t, bytes] : row.byType)
                if (t == type) want = bytes;
            SCOPED_TRACE(std::string(row.name) + " type " + std::to_string(type));
            sim->ClearReceived();
            const bool ok = row.op(tester);
            // A call that puts bytes on the wire must report success; the row's own flag counts
            // only when nothing is expected.
            EXPECT_EQ(ok, want.empty() ? row.okWhenNothingSent : true);
            ASSERT_TRUE(tester.SendCmdNonESC(sentinel));
            ASSERT_TRUE(sim->WaitForTail(sentinel));
            const std::string got = sim->Received();
            // Cuts off the sentinel before comparing. An unwanted extra byte would sit in front of
            // it and show up here, also for rows that expect nothing.
            EXPECT_EQ(testersim::TesterSim::Printable(got.substr(0, got.size() - sentinel.size())),
                      testersim::TesterSim::Printable(want));
        }
    }
}

TEST_F(MC300BTest, FramesOfTwoThreadsNeverInterleave)
{
    Ticker ticker(clock, 10ms);
    SetType(5);
    constexpr int kEach = 40;
    std::thread worker([&] {
        // The longer frame comes from the worker while the main thread sends the short one, so
        // both write to one port at the same time.
        for (int i = 0; i < kEach; ++i)
            EXPECT_TRUE(tester.SendQMTapeCompleteReelInfo("REEL", "1", "2000", "LOT", "X"));
    });
    for (int i = 0; i < kEach; ++i) EXPECT_TRUE(tester.AckRemoteControlCmd("MF", "01"));
    worker.join();
    const std::string reel = E + "TCR,REEL,1,2000,LOT,X\r\n";
    const std::string ack = E + "RMF01\r\n";
    // Waits for the total size, since the order of the frames is left open: 24 bytes per reel
    // frame and 8 per acknowledgement, 40 of each, make 1280.
    ASSERT_TRUE(sim->WaitForReceived(kEach * (reel.size() + ack.size())));
    const std::string got = sim->Received();
    int reels = 0, acks = 0;
    // Walks the stream one whole frame at a time. The two frames differ in their second byte, T
    // against R, so at most one can match, and a frame with foreign bytes inside matches neither.
    for (std::size_t i = 0; i < got.size();) {
        if (got.compare(i, reel.size(), reel) == 0) {
            ++reels;
            i += reel.size();
        } else if (got.compare(i, ack.size(), ack) == 0) {
            ++acks;
            i += ack.size();
        } else {
            FAIL() << "a cut frame at " << i << ": "
                   << testersim::TesterSim::Printable(got.substr(i, 30));
        }
    }
    EXPECT_EQ(reels, kEach);
    EXPECT_EQ(acks, kEach);
}

TEST_F(MC300BTest, AnFCBinSentFromAnotherThreadIsAcknowledgedThroughTheGuiThread)
{
    sim->SetFCAnswer(0);
    // The first ten steps are free because the sender also sleeps while it writes its frame,
    // before an answer can exist. After that, time waits for the answer to be handled.
    Ticker ticker(clock, 1ms, [&](int advances) { return advances < 10 || notices.Handled() > 0; });
    // -1 means still running; the codes that SendFCBin returns in these tests are 0 and above.
    std::atomic<int> result{-1};
    // Only the sender leaves this thread. The test thread plays the GUI thread and has to keep
    // spinning, or the answer would stay unparsed.
    std::thread worker([&] { result = tester.SendFCBin(12); });
    // The GUI thread parses the answer; the sender only waits for the event it sets. So the clock
    // moves on only once the GUI thread has handled the answer's notice: under load the post
    // comes long before the parse, and the sender's wait would run out meanwhile.
    EXPECT_TRUE(kvtest::SpinUntil([&] { return result.load() != -1; }, 10000ms));
    worker.join();
    EXPECT_EQ(result.load(), 0);
}

TEST_F(MC300BTest, ARequestToTheHandlerIsQueuedOnlyWhenSentToDevice3)
{
    Ticker ticker(clock, 10ms);
    // The data origin names the request that the next text without ESC will answer. A summary sent
    // to the printer brings no text back, so the origin stays doNone.
    EXPECT_TRUE(tester.BinQtySummary(odPrinter));
    EXPECT_EQ(tester.GetDataOrigin(), doNone);
    tester.TesterType = 5;
    EXPECT_TRUE(tester.BinDadudoSummary(odPrinter));  // type 5 queues whatever the device
    EXPECT_EQ(tester.GetDataOrigin(), doDadudoSummary);
    tester.CloseConnection();
    tester.TesterType = 0;
    EXPECT_FALSE(tester.BinQtySummary(odHandler));  // not sent: nothing queued behind it
    // The failed request has not replaced the entry already queued: an answer that came now would
    // still count as the dadudo summary.
    EXPECT_EQ(tester.GetDataOrigin(), doDadudoSummary);
}

TEST_F(MC300BTest, FCBinCarriesItsChecksum)
{
    ASSERT_TRUE(sim->Execute("FCANSWER 0") == "OK");
    // The expected sums equal the XOR of the digit characters with the top bit set. For 12, 0x31 ^
    // 0x32 is 0x03, which gives 0x83; for 9999 the digits cancel out and 0x80 is left.
    const struct {
        int bin;
        unsigned char sum;
    } cases[] = {{5, 0xB5}, {12, 0x83}, {34, 0x87}, {9999, 0x80}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bin);
        sim->ClearReceived();
        // Read before sending, so that the gate can tell this answer's notice from those of
        // earlier cases.
        const int posted = notices.Posts();
        Ticker ticker(clock, 1ms,
                      [&](int advances) { return advances < 10 || notices.Posts() > posted; });
        EXPECT_EQ(tester.SendFCBin(c.bin), 0);
        const std::string digits = std::to_string(c.bin);
        // The frame is the digits plus four bytes: ESC, "C", the NUL and the checksum. Bin 12
        // takes 6 bytes. A result of 0 means the tester has answered, so the frame is already
        // there to be read.
        EXPECT_EQ(sim->Received().substr(0, digits.size() + 4),
                  E + "C" + digits + Z + std::string(1, char(c.sum)));
    }
}

TEST_F(MC300BTest, FCBinResultCodes)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        int bin;
        int want;
        // False where no answer will reach the link. The gate must not wait for a notice then, or
        // time would stand still until the ticker's 5 s override.
        bool answered;
    };
    // The rows depend on their order, as the simulator keeps its settings between them. The
    // dropped row first sets the answer back to 0, and its drop of 1 uses up a single answer, so
    // the rejected row is answered again.
    const std::vector<Case> cases = {
        {"acknowledged", [&] { sim->SetFCAnswer(0); }, 12, 0, true},
        {"bin above 9999", [] {}, 10000, 2, false},
        {"no answer", [&] { sim->SetFCAnswer(5); }, 12, 6, false},
        {"dropped answer", [&] { sim->SetFCAnswer(0), sim->SetKnob("drop", 1); }, 12, 6, false},
        {"rejected", [&] { sim->SetFCAnswer(-1); }, 12, 7, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.prepare();
        sim->ClearReceived();
        const int posted = notices.Posts();
        // Time stands still until the simulator's answer is on the line (when one comes), so
        // the 20 slices of 1 ms cannot run out before it.
        Ticker ticker(clock, 1ms, [&](int advances) {
            return advances < 10 || !c.answered || notices.Posts() > posted;
        });
        EXPECT_EQ(tester.SendFCBin(c.bin), c.want);
        // A bin above 9999 is turned down before the port is touched, so not even the ESC may have
        // arrived.
        if (c.want == 2) {
            EXPECT_EQ(sim->ReceivedSize(), 0u);
        } else {
            // The next FC bin purges the port: this one must have reached the tester first.
            EXPECT_TRUE(sim->WaitForReceived(6));
        }
        if (c.answered) {
            // Let the late notice of the answer pass before the next case.
            kvtest::Spin(20ms);
        }
    }
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();  // acknowledgements raise no event
    tester.CloseConnection();
    // A closed port has a code of its own, apart from the write failures 3 and 4 and the missing
    // answer 6.
    EXPECT_EQ(tester.SendFCBin(12), 1);
}

TEST_F(MC300BTest, FCBinWriteFailuresNameTheirStep)
{
    // The line is cut during the pause behind ESC "C": the NUL cannot go out.
    sim.reset();
    std::atomic<bool> cut{false};
    // The gate serves as a hook here. It runs when the sender first sleeps, which is the pause
    // behind ESC "C", and cuts the line at that moment. It returns true so that the sleep still
    // ends.
    Ticker ticker(clock, 10ms, [&](int) {
        if (!cut.exchange(true)) pty.HangUp();
        return true;
    });
    // ESC "C" went out before the cut and the NUL failed, hence 4. The second call already fails
    // at ESC "C", hence 3.
    EXPECT_EQ(tester.SendFCBin(12), 4);
    EXPECT_EQ(tester.SendFCBin(12), 3);  // now nothing goes out at all
}

TEST_F(MC300BTest, ZTUploadWritesAreAtMost8192BytesFrom20000BytesOn)
{
    const struct {
        std::size_t size;
        std::vector<std::size_t> writes;
    } cases[] = {{19999, {19999}}, {20000, {8192, 8192, 3616}}};
    // 19999 bytes leave in a single write. One byte more is enough to switch to pieces: 8192 +
    // 8192 + 3616 = 20000.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        SetType(2);
        // The simulator is given the size of the coming upload, here equal to the length of the
        // file.
        ASSERT_TRUE(sim->SetKnob("upload", long(c.size)));
        const std::string file = WriteFile("zt.prg", std::string(c.size, 'A'));
        std::vector<std::size_t> writes;
        // The observer writes into a vector local to this pass, so it is taken off again below,
        // before the vector dies.
        tester.Port().SetWriteChunkObserver([&](std::size_t n) { writes.push_back(n); });
        const int posted = notices.Posts();
        {
            // One step is free for the pause during sending. Then time waits for the answer's
            // notice, so the upload cannot time out before the simulator has answered.
            Ticker ticker(clock, 10ms,
                          [&](int advances) { return advances < 1 || notices.Posts() > posted; });
            EXPECT_TRUE(tester.TestProgramUpload(file, ""));
        }
        tester.Port().SetWriteChunkObserver({});
        // More writes than the program's own are expected, because ESC "P" goes out in front of it
        // and the program selection behind it.
        ASSERT_GT(writes.size(), c.writes.size());
        EXPECT_EQ(writes[0], 2u);  // ESC "P"
        EXPECT_EQ(std::vector<std::size_t>(writes.begin() + 1,
                                           writes.begin() + 1 + long(c.writes.size())),
                  c.writes);
        // Acknowledged: program 1 is selected.
        EXPECT_TRUE(sim->WaitForTail("A" + E + "JM31\r" + E + "X"));
        sim->ClearReceived();
    }
}

TEST_F(MC300BTest, IntelHexUploadTurnsTheStationIntoType1)
{
    const std::string file = WriteFile("hex.prg", ":020000040000FA\r\n:00000001FF\r\n");
    // Only the simulator is set to type 1. The link keeps its starting type and has to change by
    // itself because of what the file contains.
    ASSERT_TRUE(sim->SetKnob("type", 1));
    int changes = 0;
    tester.OnTesterTypeChange = [&](vcl::TObject*) { ++changes; };
    Ticker ticker(clock, 10ms, [&](int advances) { return advances < 1 || notices.Posts() > 0; });
    EXPECT_TRUE(tester.TestProgramUpload(file, ""));
    EXPECT_EQ(tester.TesterType.load(), 1);
    EXPECT_EQ(changes, 1);
    // The CR behind ESC "X" belongs to type 1, so the new type was already in force when the
    // program was selected. ESC "M", the screen update, follows it.
    EXPECT_TRUE(sim->WaitForTail("FF\r\n" + E + "JM31\r" + E + "X\r" + E + "M"));
}

TEST_F(MC300BTest, SinglePolarityProgramIsRefusedOnAZTStation)
{
    SetType(2);
    const std::string file = WriteFile("zt.prg", "PolarityVar=\"\"\r\n");
    // No ticker runs in this test, so the refusal has to come without a sleep on the fake clock.
    EXPECT_FALSE(tester.TestProgramUpload(file, ""));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Response(9)"});
    // Nothing reached the simulator, so the Response(9) above comes from the link's own look at
    // the file and not from an answer.
    EXPECT_EQ(sim->ReceivedSize(), 0u);
}

TEST_F(MC300BTest, TextCommandTesterChoosesItsProgramByName)
{
    SetType(3);
    // The first argument is the program's name here and not a path: no file PRG1 is written by
    // this test, and the upload still succeeds.
    EXPECT_TRUE(tester.TestProgramUpload("PRG1", ""));
    ASSERT_TRUE(sim->WaitForTail(":S \"On\"\r"));
    EXPECT_EQ(sim->Received(), ":K \"PRG1,\"\r:S \"On\"\r");
}

TEST_F(MC300BTest, UploadWithoutAnswerTimesOutAfter30Seconds)
{
    ASSERT_TRUE(sim->SetKnob("upload", 10));
    ASSERT_TRUE(sim->SetKnob("drop", 1));
    const std::string file = WriteFile("p.prg", "0123456789");
    const rtl::MonoTime start = clock.Monotonic();
    {
        // No gate is needed, since no answer is coming. In steps of 500 ms, the 30 s pass after 60
        // steps, without 30 s of real waiting.
        Ticker ticker(clock, 500ms);
        EXPECT_FALSE(tester.TestProgramUpload(file, ""));
    }
    EXPECT_GE(clock.Monotonic() - start, 30s);
    // A timeout raises its own event and no Response, which is how a handler tells it from a
    // rejection.
    EXPECT_EQ(log.lines, std::vector<std::string>{"Timeout"});
}

TEST_F(MC300BTest, RejectedUploadReportsTheCode)
{
    ASSERT_TRUE(sim->SetKnob("upload", 10));
    // The code in the tester's answer goes into the event unchanged, while the caller just gets
    // false.
    sim->SetUploadAnswer(3);
    const std::string file = WriteFile("p.prg", "0123456789");
    Ticker ticker(clock, 10ms, [&](int advances) { return advances < 1 || notices.Posts() > 0; });
    EXPECT_FALSE(tester.TestProgramUpload(file, ""));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Response(3)"});
}

TEST_F(MC300BTest, QMHostTakesTheChipTypeInsteadOfAFile)
{
    SetType(5);
    Ticker ticker(clock, 10ms, [&](int advances) { return advances < 1 || notices.Posts() > 0; });
    // The chip type in the second argument is what goes out. The file name is ignored, so the
    // missing file does no harm.
    EXPECT_TRUE(tester.TestProgramUpload("unused", "CHIP7"));
    EXPECT_EQ(sim->Received(), E + "PCHIP7\r\n");
}

// ---------------------------------------------------------------------------------------------
// Receiving on the line

TEST_F(MC300BTest, ReceivedFramesRaiseTheirEvents)
{
    Ticker ticker(clock, 10ms);
    struct Row {
        int type;
        std::string bytes;
        std::vector<std::string> events;
    };
    // The type decides what a frame means: ESC "I07" is a plain Response on type 0 but an Aemulus
    // event on type 4. The strLength in an error text counts the ESC, so ESC "RAL1" has length 5
    // and is too short for data, while ESC "RAL01" with 6 is accepted.
    const std::vector<Row> rows = {
        {0, E + "HG12" + Z, {"Bin(1,12)"}},
        {0, E + "HR3" + Z, {"Bin(0,3)"}},
        {0, E + "HX3" + Z, {}},
        {0, E + "C12" + Z + "\x83", {"RS232(12,131,1,1)"}},
        {0, E + "C12" + Z + "\x84", {"RS232(12,132,1,0)"}},
        {0, E + "I00" + Z, {"Response(0)"}},
        {0, E + "I05" + Z, {"Response(5)"}},
        {4, E + "I01;3" + Z, {"Aemulus(253,3)"}},
        {4, E + "I07" + Z, {"Aemulus(7,)"}},
        {4, E + "#01;2" + Z, {"Aemulus(0,2)"}},
        {4, E + "C5" + Z, {"ConsecutiveFail(Consecutive Test Failure Trigger !)"}},
        {0, E + "SSITE;7" + Z, {"Aemulus(252,7)"}},
        {0, E + "SSITE" + Z, {}},
        {0, E + "Y" + Z, {"LowYield(Test Low Yield Limit Trigger !)"}},
        {0,
         E + "A 1 PASS" + E + "B" + E + "AHEAD" + E + "B" + Z,
         {"Record( 1 PASS)", "Header(HEAD)"}},
        {5, E + "LNPLOT42" + Z, {"Lot(NP,LOT42,)"}},
        {5, E + "LPB1CHIPX" + Z, {"Lot(PB,1,CHIPX)"}},
        {5, E + "LPROTOCOL" + Z, {"Lot(PROTOCOL,,)"}},
        {5, E + "RAL01" + Z, {"Remote(AL,01)"}},
        {5, E + "RAL1" + Z, {"Remote(AL,No data, strLength = 5)"}},
        {5, E + "RXX01" + Z, {}},
        {5, E + "TCR,1,00" + Z, {"Tape(CR,1,00)"}},
        {5, E + "DDAR,2,01" + Z, {"DetapeReel(DAR,2,01)"}},
        {5, E + "DTCR,3,02" + Z, {"DetapeTape(TCR,3,02)"}},
        {0, E + "Q42" + Z, {"Unknown(<ESC>Q42)"}},
        {0, "free text" + Z, {"Data(free text)"}},
    };
    // A good bin 9999 closes each row. It is understood on the types used here, and it lets rows
    // that expect no event be checked without guessing how long to wait.
    const std::string sentinel = E + "HG9999" + Z;
    for (const Row& row : rows) {
        SCOPED_TRACE(testersim::TesterSim::Printable(row.bytes));
        tester.TesterType = static_cast<unsigned char>(row.type);
        log.lines.clear();
        // Row and sentinel go out as one string, so a row whose frame is misread can also swallow
        // the sentinel and fail at the wait below.
        ASSERT_TRUE(sim->Send(row.bytes + sentinel));
        ASSERT_TRUE(kvtest::SpinUntil(
            [&] { return !log.lines.empty() && log.lines.back() == "Bin(1,9999)"; }));
        log.lines.pop_back();
        EXPECT_EQ(log.lines, row.events);
    }
}

TEST_F(MC300BTest, AemulusLotReplyOnOtherTypesSendsTheLotBack)
{
    Ticker ticker(clock, 10ms);
    tester.LotID = "";
    ASSERT_TRUE(sim->Send(E + "#01" + Z));
    // Waits for the whole reply of ESC, "L", CR and LF, so that a half-arrived frame is not
    // compared.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return sim->ReceivedSize() >= 4; }));
    EXPECT_EQ(sim->Received(), E + "L\r\n");
}

TEST_F(MC300BTest, AnswersWithoutEscapeGoToTheirRequests)
{
    Ticker ticker(clock, 10ms);
    sim->SetSummary("BIN1 100");
    sim->SetHeader("LOT HEADER");
    // Answers without ESC do not say what they belong to; the link matches them to the requests it
    // has queued. A header answer would become a BinQty line if the summary's entry were still in
    // front.
    ASSERT_TRUE(tester.BinQtySummary(odHandler));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return log.lines.size() >= 1; }));
    ASSERT_TRUE(tester.DatalogHeader(odHandler));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return log.lines.size() >= 2; }));
    // With the queue empty again, the same kind of text is handed out as plain data.
    ASSERT_TRUE(sim->Send("unasked" + Z));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return log.lines.size() >= 3; }));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"BinQty(BIN1 100)", "DatalogHeader(LOT HEADER)",
                                                   "Data(unasked)"}));
    EXPECT_EQ(tester.GetDataOrigin(), doNone);
}

TEST_F(MC300BTest, AnAnswerThatNeverCameDoesNotShiftTheNextOne)
{
    Ticker ticker(clock, 10ms);
    sim->SetSummary("BIN1 100");
    sim->SetDadudo("DADUDO 5");
    ASSERT_TRUE(sim->SetKnob("drop", 1));
    ASSERT_TRUE(tester.BinQtySummary(odHandler));  // its answer is lost
    // Makes sure the drop has been spent on the first request. Otherwise it could hit the dadudo
    // answer instead.
    ASSERT_TRUE(sim->WaitForAnswers(1));
    // Moves past the age at which a queued request is given up. Without this the dadudo text would
    // be taken for the lost summary and reported as BinQty.
    clock.Advance(tester.DataOriginTimeout + 1s);
    ASSERT_TRUE(tester.BinDadudoSummary(odHandler));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !log.lines.empty(); }));
    EXPECT_EQ(log.lines, std::vector<std::string>{"Dadudo(DADUDO 5)"});
}

TEST_F(MC300BTest, AResultSplitFromItsChecksumByteKeepsIt)
{
    // The bytes arrive one at a time, so the NUL that ends the digits is read before the checksum
    // exists. The link has to hold the result back until the next byte comes.
    ASSERT_TRUE(sim->SetKnob("split", 1));
    ASSERT_TRUE(sim->SendResult(12));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !log.lines.empty(); }));
    EXPECT_EQ(log.lines, std::vector<std::string>{"RS232(12,131,1,1)"});
}

TEST_F(MC300BTest, AResultWithoutChecksumIsReportedAfterTheWait)
{
    ASSERT_TRUE(sim->SendResult(12, testersim::TesterSim::Sum::None));
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !log.lines.empty(); }));
    // The size field tells the two failures apart: 0 means that no checksum byte came, while a
    // wrong one is logged with size 1 and valid 0.
    EXPECT_EQ(log.lines, std::vector<std::string>{"RS232(12,0,0,0)"});
}

TEST_F(MC300BTest, AGarbledResultFailsItsChecksum)
{
    ASSERT_TRUE(sim->SetKnob("garble", 1));
    ASSERT_TRUE(sim->SendResult(1234));  // the flipped bit lands in the digits
    ASSERT_TRUE(kvtest::SpinUntil([&] { return !log.lines.empty(); }));
    ASSERT_EQ(log.lines.size(), 1u);
    // Compares just the valid flag. The flipped bit changes a digit, so the bin and the other
    // fields depend on where it landed.
    EXPECT_EQ(log.lines[0].substr(log.lines[0].size() - 2), "0)");
}

// ---------------------------------------------------------------------------------------------
// The parser fed directly: the same stream whole, glued and split at every chunk size

std::vector<std::string> Parse(int type, const std::vector<std::string>& chunks)
{
    TMC300B t(nullptr);
    t.TesterType = static_cast<unsigned char>(type);
    EventLog log;
    log.Attach(t);
    // One call stands for one read from the port. No connection is open here, so neither the line
    // nor the simulator has a part in the outcome.
    for (const auto& c : chunks) t.ReceiveBytes(c);
    // A result at the very end may still be waiting for its checksum byte. The flush ends that
    // wait, as the timeout does on a real line.
    t.FlushPendingChecksum();
    return log.lines;
}

std::vector<std::string> Chunks(const std::string& s, std::size_t size)
{
    std::vector<std::string> out;
    // The last chunk may be shorter, as substr stops at the end of the string. The size must be at
    // least 1, or the loop would not advance.
    for (std::size_t i = 0; i < s.size(); i += size) out.push_back(s.substr(i, size));
    return out;
}

TEST(MC300BParser, EveryChunkSizeGivesTheSameEvents)
{
    // Puts the difficult neighbours next to each other: a result with its checksum, an
    // acknowledgement with its own, which leaves no line in the expected list, and a bin 7 without
    // one, followed directly by the next ESC.
    const std::string stream = E + "HG12" + Z + E + "C12" + Z + "\x83" + E + "C0" + Z + "\xb0" + E +
                               "C7" + Z + E + "HR3" + Z + E + "I05" + Z + "summary" + Z + E +
                               "A 1 PASS" + E + "B" + E + "AHEAD" + E + "B" + Z + E + "LPB1X" + Z +
                               E + "RMF01" + Z + E + "TAR,2,01" + Z + E + "DTAR,1,00" + Z + E +
                               "Y" + Z + E + "SX;4" + Z + E + "Q" + Z + E + "C34" + Z + "\x87";
    const std::vector<std::string> want = {"Bin(1,12)",
                                           "RS232(12,131,1,1)",
                                           "RS232(7,0,0,0)",
                                           "Bin(0,3)",
                                           "Response(5)",
                                           "Data(summary)",
                                           "Record( 1 PASS)",
                                           "Header(HEAD)",
                                           "Lot(PB,Data lenght < 6 6,)",
                                           "Remote(MF,01)",
                                           "Tape(AR,2,01)",
                                           "DetapeTape(TAR,1,00)",
                                           "LowYield(Test Low Yield Limit Trigger !)",
                                           "Aemulus(252,4)",
                                           "Unknown(<ESC>Q)",
                                           "RS232(34,135,1,1)"};
    EXPECT_EQ(Parse(0, {stream}), want);
    // Together the sizes place a cut between every two neighbouring bytes, also between a NUL and
    // its checksum and inside an ESC "B" marker.
    for (std::size_t size = 1; size <= stream.size(); ++size) {
        SCOPED_TRACE(size);
        // Stops at the first size that differs, and the trace names it; going on would repeat the
        // same long list for many sizes.
        ASSERT_EQ(Parse(0, Chunks(stream, size)), want);
    }
}

TEST(MC300BParser, AnAcknowledgementIsNeverABinResult)
{
    // ESC C 0 with nothing behind it acknowledges; its late checksum byte belongs to it.
    EXPECT_EQ(Parse(0, {E + "C0" + Z, "\xb0" + E + "HG1" + Z}),
              std::vector<std::string>{"Bin(1,1)"});
    // A rejection is an answer to a sent bin as well and must not turn up as a result with a
    // negative bin.
    EXPECT_EQ(Parse(0, {E + "C-1" + Z}), std::vector<std::string>{});
}

TEST(MC300BParser, AByteThatCannotBeAChecksumStartsTheNextMessage)
{
    // The checksums used here have their top bit set and ESC does not. So the ESC is not consumed
    // as a checksum: bin 12 is reported with size 0, and the ESC opens the frame of bin 5.
    EXPECT_EQ(Parse(0, {E + "C12" + Z + E + "HG5" + Z}),
              (std::vector<std::string>{"RS232(12,0,0,0)", "Bin(1,5)"}));
    // A NUL in the checksum's place is marked with size -1, and it does not raise an empty data
    // event of its own.
    EXPECT_EQ(Parse(0, {E + "C12" + Z + Z}), std::vector<std::string>{"RS232(12,0,-1,0)"});
}

TEST(MC300BParser, FieldsThatDoNotConvertDropTheFrame)
{
    // The good frame at the end shows that the parser is still in step after the bad ones: each of
    // them is dropped up to its own NUL and takes nothing from the next.
    EXPECT_EQ(Parse(0, {E + "HGx" + Z, E + "H" + Z, E + "I" + Z, E + "Cz" + Z, E + "TCR,x,00" + Z,
                        E + Z, E + "HG1" + Z}),
              std::vector<std::string>{"Bin(1,1)"});
}

TEST(MC300BParser, RecordScanEndsOnAStrayEndMarker)
{
    // A record runs from ESC "A" to ESC "B". Where the next ESC "A" is due, a second ESC "B" ends
    // the scan, so TAIL is given up while the header found before it is still reported.
    EXPECT_EQ(Parse(0, {E + "AHEAD" + E + "B" + E + "B" + E + "ATAIL" + Z}),
              std::vector<std::string>{"Header(HEAD)"});
}

TEST(MC300BParser, LotFunctionFieldsFollowTheirCommand)
{
    // The command decides how the rest is divided. PB takes one character and then the chip, so
    // "1CHIP" becomes 1 and CHIP, whereas CP and RR keep the rest as one field. An unknown command
    // such as ZZ raises no event.
    struct {
        std::string frame;
        std::string event;
    } rows[] = {
        {"LPB1", "Lot(PB,,)"},
        {"LPB1X", "Lot(PB,Data lenght < 6 6,)"},
        {"LPB1CHIP", "Lot(PB,1,CHIP)"},
        {"LPE", "Lot(PE,,)"},
        {"LCPL7", "Lot(CP,L7,)"},
        {"LRRAB", "Lot(RR,AB,)"},
        {"LNP", "Lot(NP,No data, strLength = 4,)"},
        {"LDTPROTOCOL", "Lot(DTPROTOCOL,,)"},
        {"LZZ12", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.frame);
        const auto got = Parse(5, {E + r.frame + Z});
        // An empty event text stands for no event at all, not for an event with an empty line.
        EXPECT_EQ(got,
                  r.event.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.event});
    }
}

TEST(MC300BParser, AnOverlongMessageIsCutAtTheInputBufferSize)
{
    // Cut at the same byte whether it came in one read or byte by byte.
    const std::string stream = std::string(20, 'x') + Z;
    // The limit of 16 splits the 20 characters into 16 and 4. The first part is handed out without
    // a NUL, and the rest waits for the real one.
    const std::vector<std::string> want = {"Data(" + std::string(16, 'x') + ")", "Data(xxxx)"};
    for (std::size_t chunk : {stream.size(), std::size_t(1)}) {
        TMC300B t(nullptr);
        // Has to be set before the first byte is fed, which is why this test does not go through
        // Parse.
        t.setBufferSizeInput(16);
        EventLog log;
        log.Attach(t);
        for (const auto& c : Chunks(stream, chunk)) t.ReceiveBytes(c);
        EXPECT_EQ(log.lines, want);
    }
}

// The detape summary to the QM host: its pieces go out whole and in order while another thread's
// result frames go out on the same link, and nothing is purged on the way.
TEST_F(MC300BTest, PiecesGoOutTogetherBesideAnotherThreadsFrames)
{
    Ticker ticker(clock, 10ms);
    SetType(5);
    constexpr int kEach = 20;
    // 4103 bytes: 3 for ESC "D3", 4094 s, 3 t and 3 for ESC "D4". Cut at 4096, the second piece is
    // 7 bytes long and starts with the last s, so neither piece is a complete summary by itself.
    const std::string summary = E + "D3" + std::string(4094, 's') + std::string(3, 't') + E + "D4";
    const std::vector<AnsiString> pieces = {summary.substr(0, 4096), summary.substr(4096)};
    std::thread worker([&] {
        // These short frames compete for the link while the summaries go out, so one of them could
        // slip in between two pieces if the pieces were sent as separate commands.
        for (int i = 0; i < kEach; ++i) EXPECT_TRUE(tester.AckRemoteControlCmd("MF", "01"));
    });
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(tester.SendPieces(pieces));
    worker.join();
    const std::string ack = E + "RMF01\r\n";
    // 20 acknowledgements of 8 bytes and 3 summaries of 4103 make 12469. A purge on the way would
    // lose bytes, and this wait would then fail.
    ASSERT_TRUE(sim->WaitForReceived(kEach * ack.size() + 3 * summary.size()));
    const std::string got = sim->Received();
    int summaries = 0, acks = 0;
    for (std::size_t i = 0; i < got.size();) {
        if (got.compare(i, ack.size(), ack) == 0) {
            ++acks;
            // A summary is skipped as one block in the branch below, so an acknowledgement inside
            // it breaks the comparison and is reported with its position.
            i += ack.size();
        } else if (got.compare(i, summary.size(), summary) == 0) {
            ++summaries;
            i += summary.size();
        } else {
            FAIL() << "a cut frame at " << i;
        }
    }
    EXPECT_EQ(summaries, 3);
    EXPECT_EQ(acks, kEach);
    EXPECT_FALSE(tester.SendPieces({})) << "nothing to send is no send";
}

}  // namespace
