// The tester form's TCP tester clients and QM server: made from their settings, connected,
// bound to the form, freed with it.
#include "links/tester/TestTCPIP.h"
#include "links/tester/TestTCPIPServer.h"
#include "links/tester/Tester.h"

#include "links/tester/HandOver.h"
#include "model/HandlerBin.h"
#include "platform/registry/Registry.h"
#include "plc/PLCManager.h"
#include "tests/links/TcpLinkFixture.h"
#include "tests/plc/SoftPlcFixture.h"
#include "ui/main/ErrorMsg.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <unistd.h>

namespace {

// Builds the tester form from settings in the registry and checks how its four TCP tester clients
// and its QM server come up. The form is made after a test has written its keys, and it then
// connects or stays idle with no further call. Tester programs listen inside the test itself, and
// waits go through SpinUntil because connections and replies arrive some time after the call that
// causes them. The PLC manager is a process-wide instance, so the fixture replaces it before a
// test and destroys it afterwards.
class TesterTcpLinksTest : public SoftPlcFixture {
protected:
    TesterTcpLinksTest()
    {
        // Destroying first drops the blocks an earlier test may have left in the shared instance,
        // so this test starts with just the two added here.
        CPLCManager::DestroyInstance();
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::CountBlock);
        CPLCManager::GetInstance()->AddDataBlock(CHandlerBin::ResultBlock);
    }
    ~TesterTcpLinksTest() override
    {
        // The form is a member and would otherwise be freed only after this body, when the PLC
        // manager it was made with is already gone.
        form_.reset();
        CPLCManager::DestroyInstance();
    }
    // Creates the key below the program's root if it is absent, then lets body fill it. A failed
    // open returns from this helper only: body is skipped, the failure is recorded and the calling
    // test goes on.
    static void Write(const AnsiString& key, const std::function<void(TRegistry&)>& body)
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey("\\Software\\Velmarke\\Kavron\\" + key, true));
        body(reg);
    }
    std::unique_ptr<TfrmTester> form_;
};

TEST_F(TesterTcpLinksTest, WithNothingSetNoClientConnectsAndBothBoxesAreHidden)
{
    form_ = std::make_unique<TfrmTester>(nullptr);
    TTestTCPIP* links[] = {form_->TCPTester1, form_->TCPTester2, form_->TCPTester3,
                           form_->TCPTester4};
    const char* devices[] = {"QM0001", "QM0002", "QM0001", "QM0002"};
    const char* names[] = {"ZT1", "ZT2", "ZT1", "ZT2"};
    // The array counts from 0 and TesterNo from 1. Links 1 and 3 share one device ID and name, and
    // so do links 2 and 4.
    for (int i = 0; i < 4; ++i) {
        ASSERT_NE(links[i], nullptr);
        EXPECT_EQ(links[i]->TesterNo, i + 1);
        EXPECT_EQ(links[i]->GetDeviceID(), devices[i]);
        EXPECT_EQ(links[i]->GetDeviceName(), names[i]);
        EXPECT_EQ(links[i]->LinkState, 0);
        EXPECT_FALSE(links[i]->ClientSocket->Active());
    }
    ASSERT_NE(form_->QMServer, nullptr);
    EXPECT_EQ(form_->QMServer->ServerState, 0);
    EXPECT_FALSE(form_->cbTesterTCPIPResultDiagnostic->Visible());
    EXPECT_FALSE(form_->cbQMDatalogDiagnostic->Visible());
    // Called by hand while the form object still exists, so that its cleared pointers can be read.
    // The fixture frees the form itself later.
    form_->FormDestroy(form_.get());
    EXPECT_EQ(form_->TCPTester1, nullptr);
    EXPECT_EQ(form_->QMServer, nullptr);
}

TEST_F(TesterTcpLinksTest, ASetClientConnectsAndItsBinsReachTheFormsLog)
{
    tcptester::Options o;
    // Port 0 lets the system pick a free port; tester.Port() tells the client's setting which one
    // it became.
    o.port = 0;
    o.bin = 14;
    tcptester::TcpTester tester(o);
    std::string error;
    ASSERT_TRUE(tester.Start(&error)) << error;
    // A free port for the server's setting, below the system's ephemeral range: one taken with
    // port 0 could go to another test's outgoing connection before the server listens on it.
    int serverPort = 0;
    // Candidates lie between 20000 and 31999, and process IDs spread the starting point: PID 1234
    // gives 1234 * 7 = 8638 and tries 28638 first. The probe closes at the end of its round, which
    // leaves the port free for the form's server.
    for (int i = 0; i < 2000 && !serverPort; ++i) {
        QTcpServer probe;
        const int port = 20000 + (getpid() * 7 + i) % 12000;
        if (probe.listen(QHostAddress::LocalHost, quint16(port))) serverPort = port;
    }
    ASSERT_NE(serverPort, 0);
    // The key's number is the link's number, so only TCPTester3 gets a connection; link 1 is
    // checked to be idle below.
    Write("TCPClient\\3", [&](TRegistry& r) {
        r.WriteBool("ConnectTester", true);
        r.WriteInteger("IPPort", tester.Port());
    });
    Write("TCPServer", [&](TRegistry& r) {
        r.WriteBool("ConnectServer", true);
        r.WriteInteger("ServerPort", serverPort);
    });
    form_ = std::make_unique<TfrmTester>(nullptr);
    EXPECT_TRUE(form_->cbTesterTCPIPResultDiagnostic->Visible());
    EXPECT_TRUE(form_->cbQMDatalogDiagnostic->Visible());
    EXPECT_EQ(form_->QMServer->ServerState, 4);
    ASSERT_TRUE(kvtest::SpinUntil([&] { return form_->TCPTester3->Connected.load(); }));
    EXPECT_FALSE(form_->TCPTester1->ClientSocket->Active());

    // Both switches are set before the request, so that the reply already finds the diagnostic
    // output on.
    form_->cbTesterTCPIPResultDiagnostic->setChecked(true);
    form_->DiagnosticsMode = true;
    form_->TCPTester3->SendDataRequest();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return form_->TCPTester3->GetResultBin(0) == 14; }));
    const AnsiString top = form_->txtRETester->Lines()->Strings(0);
    EXPECT_NE(top.find("Tester3 | Tester3: TcpBinResult=14"), std::string::npos) << top;
    // Link 3 arms result channel 3 with the sorter bin (no main window: the thread holds it).
    EXPECT_TRUE(form_->HandOverThread->IsJobActive(HandOverJob::TestResultTransfer3));
    EXPECT_EQ(form_->HandOverThread->Jobs[size_t(HandOverJob::TestResultTransfer3)].Value1, 14);
}

}  // namespace

TEST_F(TesterTcpLinksTest, AnErrorReplyOfATcpTesterReachesTheErrorWindow)
{
    tcptester::Options o;
    o.port = 0;
    tcptester::TcpTester tester(o);
    std::string error;
    ASSERT_TRUE(tester.Start(&error)) << error;
    Write("TCPClient\\1", [&](TRegistry& r) {
        r.WriteBool("ConnectTester", true);
        r.WriteInteger("IPPort", tester.Port());
    });
    TfrmErrorMsg window(nullptr);
    frmErrorMsg = &window;
    form_ = std::make_unique<TfrmTester>(nullptr);
    // Both ends hold the connection before the tester speaks.
    ASSERT_TRUE(kvtest::SpinUntil(
        [&] { return form_->TCPTester1->Connected.load() && tester.Peer().HasClient(); }));
    // Sent without a request from the client, so the link has to take an error frame that it did
    // not ask for.
    ASSERT_TRUE(tester.SendRaw(tester.Error("contact fail")));
    vcl::TStrings& lines = *window.txtErrorMsg->Lines();
    // Looks through all lines, as other messages may stand before this one, and compares only up
    // to the bracket because the text after it is left open.
    const auto posted = [&] {
        for (int i = 0; i < lines.Count(); ++i)
            if (lines.Strings(i).find("@# : 1677 : TcpIp  : TH received error message from ZT (") !=
                std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(kvtest::SpinUntil(posted)) << window.txtErrorMsg->Text();
    EXPECT_TRUE(window.Visible());
    // The form goes first, while frmErrorMsg still points to a living window, so a late error from
    // a link cannot reach a destroyed one. The pointer is cleared before the local window ends.
    form_.reset();
    frmErrorMsg = nullptr;
}
