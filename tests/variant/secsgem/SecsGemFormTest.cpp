// The SECS/GEM log window: it owns the link and starts it as the settings say, and shows the
// link's lines with its bound and its diagnostic switch.
#include "platform/registry/Registry.h"
#include "platform/vcl/Forms.h"
#include "secsgem/SecsGemForm.h"
#include "sim/secsgem/Converter.h"
#include "tests/support/EventLoop.h"
#include "tests/support/TrimmedLog.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace {

void StoreSetting(const char* name, bool value)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg.OpenKey(TSecsGemTHDataClientTCPIP::RegistryKey, true));
    reg.WriteBool(name, value);
}

class SecsGemFormTest : public ::testing::Test {
protected:
    void SetUp() override { TfrmSECSGEM::Wiring() = {}; }
    std::unique_ptr<TfrmSECSGEM> Make() { return std::make_unique<TfrmSECSGEM>(nullptr); }
    static int Count(TfrmSECSGEM& f) { return f.txtRESecsGEM->Lines()->Count(); }
    static AnsiString Line(TfrmSECSGEM& f, int i) { return f.txtRESecsGEM->Lines()->Get(i); }
};

TEST_F(SecsGemFormTest, TheWindowKeepsFiftyLinesBeforeEachNewOneNewestOnTop)
{
    auto form = Make();
    EXPECT_EQ(form->Caption(), "SECS / GEM Log");
    EXPECT_EQ(form->cbTCPDiagnostic->Caption(), "Tcp Data Diagnostic");
    EXPECT_FALSE(form->cbTCPDiagnostic->Checked());
    EXPECT_TRUE(form->txtRESecsGEM->ReadOnly());
    for (int i = 1; i <= 50; ++i) form->AddLogLine("SECSGEM", "line " + std::to_string(i));
    EXPECT_EQ(Count(*form), 50);
    form->AddLogLine("SECSGEM", "line 51");
    EXPECT_EQ(Count(*form), 51);
    form->AddLogLine("SECSGEM", "line 52");
    EXPECT_EQ(Count(*form), 51);
    const AnsiString top = Line(*form, 0);
    EXPECT_EQ(top.substr(top.find(": ")), ": SECSGEM | line 52");
    EXPECT_NE(Line(*form, 50).find("| line 2"), std::string::npos);  // line 1 went

    form->btnClear->Click();
    form->AddLogLine("SECSGEM", "only");
    EXPECT_EQ(Count(*form), 1);
}

// A long run of host lines: the log holds its 51 lines, nothing more.
TEST_F(SecsGemFormTest, ALongRunKeepsNoMoreThanTheLinesShown)
{
    auto form = Make();
    QTextEdit* editor = form->txtRESecsGEM->Editor();
    kvtest::ExpectTrimmedLogStaysBounded(editor->document(), editor, 51, [&](int i) {
        form->AddLogLine("SECSGEM", "CMD/A=VID_QUERY_REPLY TID/U4=" + std::to_string(i));
    });
    EXPECT_EQ(Count(*form), 51);
}

TEST_F(SecsGemFormTest, DiagnosticLinesShowOnlyWhileTheBoxIsTicked)
{
    auto form = Make();
    form->AddDiagnosticLine("SECSGEM", "TX: before");
    EXPECT_EQ(Count(*form), 0);
    form->cbTCPDiagnostic->setChecked(true);
    form->AddDiagnosticLine("SECSGEM", "TX: after");
    ASSERT_EQ(Count(*form), 1);
    EXPECT_NE(Line(*form, 0).find("| TX: after"), std::string::npos);
    // From the hand-over thread: queued to the GUI thread in order.
    std::thread worker([&] {
        form->AddLogLine("SECSGEM", "w1");
        form->AddDiagnosticLine("SECSGEM", "w2");
    });
    worker.join();
    ASSERT_TRUE(kvtest::SpinUntil([&] { return Count(*form) == 3; }));
    EXPECT_NE(Line(*form, 0).find("| w2"), std::string::npos);
    EXPECT_NE(Line(*form, 1).find("| w1"), std::string::npos);
}

// The link's own send failure reaches the window through the link.
TEST_F(SecsGemFormTest, TheLinkWritesItsLinesIntoItsWindow)
{
    auto form = Make();
    ASSERT_NE(form->Client(), nullptr);
    form->Client()->SendAlarmSet("1676", "Kavron : x");
    ASSERT_EQ(Count(*form), 1);
    EXPECT_NE(Line(*form, 0).find(": SECSGEM |  TX: Error in send ("), std::string::npos);
}

TEST_F(SecsGemFormTest, WhileTheLinkIsNotActivatedEveryResizeMinimisesTheWindow)
{
    auto form = Make();
    form->setWindowState(vcl::wsNormal);
    form->FormResize(form.get());
    EXPECT_EQ(form->WindowState(), vcl::wsMinimized);
    form->Client()->SetActivate(true);
    form->setWindowState(vcl::wsNormal);
    form->FormResize(form.get());
    EXPECT_EQ(form->WindowState(), vcl::wsNormal);
    vcl::TCloseAction action = vcl::caFree;
    form->FormClose(form.get(), action);
    EXPECT_EQ(action, vcl::caMinimize);
}

TEST_F(SecsGemFormTest, AtStartTheLinkConnectsOnlyWhenActivated)
{
    secsgemsim::Converter converter("127.0.0.1", 0);
    std::string error;
    ASSERT_TRUE(converter.Start(&error)) << error;
    {
        TRegistry reg;
        reg.setRootKey(HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(reg.OpenKey(TSecsGemTHDataClientTCPIP::RegistryKey, true));
        reg.WriteInteger("IPPort", converter.Port());
    }
    {
        auto form = Make();
        EXPECT_FALSE(form->Client()->Link.SocketActive());  // no attempt was started
    }
    StoreSetting("Activate", true);
    auto form = Make();
    EXPECT_TRUE(form->Client()->Link.SocketActive());
    ASSERT_TRUE(kvtest::SpinUntil([&] { return form->Client()->Connected.load(); }));
    EXPECT_EQ(form->Client()->StatusText, "SECSGEM: Connected");
    // The client's connect completes with the handshake, before the converter's accept returns.
    ASSERT_TRUE(kvtest::SpinUntil([&] { return converter.Peer().Accepted() >= 1; }));
    EXPECT_EQ(converter.Peer().Accepted(), 1);
}

}  // namespace
