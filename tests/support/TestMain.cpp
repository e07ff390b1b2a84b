#include "tests/support/TestHome.h"

#include "tests/support/PrimaryOnly.h"

#include "core/HandoverHold.h"
#include "platform/db/Session.h"
#include "platform/plc32/TestHooks.h"
#include "platform/registry/Store.h"
#include "platform/rtl/Clock.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Threads.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "platform/win/InstanceGuard.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kvtest {
namespace {

namespace fs = std::filesystem;

std::string g_home;
std::string g_unique;

std::vector<std::function<void()>>& ExtraResets()
{
    static std::vector<std::function<void()>> resets;
    return resets;
}

bool KeepHomes() { return std::getenv("KAVRON_KEEP_HOME") != nullptr; }

void ChangeDirectory(const std::string& dir)
{
    if (chdir(dir.c_str()) != 0) {
        perror(("chdir " + dir).c_str());
        std::exit(2);
    }
}

// Points every per-home setting of the layers at `home`.
void SetHomeEnvironment(const std::string& home, const std::string& unique)
{
    g_home = home;
    g_unique = unique;
    setenv("KAVRON_REGISTRY", (fs::path(home) / "registry.db").c_str(), 1);
    setenv("KAVRON_SOFTPLC_SHM", ("/" + unique).c_str(), 1);
    setenv("KAVRON_DRIVE_ROOT", (fs::path(home) / "drives").c_str(), 1);
    // The guards made in this process take the folder from here; the programs a test starts
    // with this environment (the test-hook builds) from the variable.
    setenv("KAVRON_LOCK_DIR", (fs::path(home) / "locks").c_str(), 1);
    win::InstanceGuard::SetLockDirectory((fs::path(home) / "locks").string());
}

// Forgets what the layers keep for the whole process (the registry tree and its file, the
// aliases and their open storage files, the attachment to a soft PLC image, an installed clock,
// a terminated application that refuses workers' calls, the hand-over hold), so the next test
// starts as a new process would. The registry is flushed to the file of the test that made the
// changes before it is forgotten.
void ResetProcessWideState()
{
    registry::Store::ResetForTests();
    db::Session().ResetForTests();
    plc32::test::Detach();
    rtl::SetClock(nullptr);
    vcl::Application->ClearTerminated();
    vcl::DropPostedForTests();
    // The application's hint and its handler.
    vcl::Application->OnHint = nullptr;
    vcl::Application->setHint("");
    HandoverHold = true;
    for (const auto& reset : ExtraResets()) reset();
}

std::map<std::string, std::string> Environment()
{
    std::map<std::string, std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const auto eq = entry.find('=');
        if (eq != std::string::npos) env.emplace(entry.substr(0, eq), entry.substr(eq + 1));
    }
    return env;
}

// Puts the environment back to `saved`: a variable a test set, changed or removed without
// restoring it does not reach the tests after it.
void RestoreEnvironment(const std::map<std::string, std::string>& saved)
{
    for (const auto& [name, value] : Environment()) {
        if (!saved.count(name)) unsetenv(name.c_str());
    }
    for (const auto& [name, value] : saved) {
        const char* now = std::getenv(name.c_str());
        if (!now || value != now) setenv(name.c_str(), value.c_str(), 1);
    }
}

// Gives every test a home of its own: a fresh folder that is its working directory and holds its
// registry file, alias folders, drive root and lock folder, a shared-memory name of its own, the
// environment as it was before the test, and layers reset to the state of a new process. A test
// binary so passes run whole, filtered, shuffled or repeated, not only one test per process as
// CTest runs it. Suite-level fixtures (SetUpTestSuite) run in a home of the suite's, which
// lives as long as the suite; each of its tests still gets a fresh one beside it.
class TestIsolation : public ::testing::EmptyTestEventListener {
public:
    explicit TestIsolation(const std::string& processHome)
    {
        homes_.push_back({processHome, "kavron-test-" + std::to_string(getpid()), {}});
    }

    void OnTestSuiteStart(const ::testing::TestSuite&) override { Enter(); }
    void OnTestSuiteEnd(const ::testing::TestSuite&) override { Leave(); }
    void OnTestStart(const ::testing::TestInfo&) override { Enter(); }
    void OnTestEnd(const ::testing::TestInfo&) override { Leave(); }

private:
    struct Place {
        std::string dir;
        std::string unique;
        std::map<std::string, std::string> environment;  // as it was on entering
    };

    // The folder name is short: a home also holds Unix socket paths (the soft PLC's control
    // socket), which must stay under 108 bytes.
    void Enter()
    {
        const std::string n = std::to_string(++count_);
        Place home{homes_.front().dir + "/t" + n, homes_.front().unique + "-" + n, Environment()};
        std::error_code ec;
        fs::create_directories(home.dir, ec);
        if (ec) {
            std::fprintf(stderr, "cannot make test home %s: %s\n", home.dir.c_str(),
                         ec.message().c_str());
            std::exit(2);
        }
        homes_.push_back(std::move(home));
        Activate(homes_.back());
    }

    void Leave()
    {
        if (homes_.size() < 2) return;
        Place home = std::move(homes_.back());
        homes_.pop_back();
        ResetProcessWideState();
        shm_unlink(("/" + home.unique).c_str());  // left by a simulator that did not exit cleanly
        RestoreEnvironment(home.environment);
        Activate(homes_.back());
        if (!KeepHomes()) {
            std::error_code ec;
            fs::remove_all(home.dir, ec);
        }
    }

    static void Activate(const Place& home)
    {
        ChangeDirectory(home.dir);
        SetHomeEnvironment(home.dir, home.unique);
        ResetProcessWideState();
        PrepareTestHome();
    }

    unsigned count_ = 0;
    std::vector<Place> homes_;  // the process's, the suite's, the test's
};

}  // namespace

const std::string& Home() { return g_home; }

void AddProcessWideReset(std::function<void()> reset) { ExtraResets().push_back(std::move(reset)); }
const std::string& UniqueName() { return g_unique; }

std::string SourceDir()
{
    const char* s = std::getenv("KAVRON_SOURCE_DIR");
    return s ? s : KAVRON_SOURCE_DIR_DEFAULT;
}

// The dialogs every test has unless it installs its own: a box, input box, modal form or file
// dialog nobody scripted fails the test, naming it, and is answered as ScriptedDialogs would
// answer it; a real box would wait for a click that never comes and hang the binary.
// One box is expected: the variant's bins, tape stations and lot quantities put their counters
// back into the soft PLC's DB12 as they are made, and the shared tests of the bin model make them
// without a soft PLC; they are told so and work on. Tests of that restore install their own.
class UnscriptedDialogs : public vcl::ScriptedDialogs {
public:
    int ShowBox(vcl::DialogBox& box) override
    {
        if (VariantBuild() && box.text == "Unable to read DB12. Size must > 900 Word !")
            return ScriptedDialogs::ShowBox(box);
        ADD_FAILURE() << "a box nobody scripted: caption \"" << box.caption << "\", text \""
                      << box.text << "\"";
        return ScriptedDialogs::ShowBox(box);
    }
    bool InputQuery(vcl::DialogBox& box, AnsiString& value) override
    {
        ADD_FAILURE() << "an input box nobody scripted: \"" << box.caption << "\"";
        return ScriptedDialogs::InputQuery(box, value);
    }
    vcl::TModalResult ShowModal(vcl::TForm& form) override
    {
        ADD_FAILURE() << "a modal form nobody scripted: " << form.Name();
        return ScriptedDialogs::ShowModal(form);
    }
    bool ExecuteDialog(vcl::DialogBox& box) override
    {
        ADD_FAILURE() << "a file or printer dialog nobody scripted: \"" << box.caption << "\"";
        return ScriptedDialogs::ExecuteDialog(box);
    }
};

}  // namespace kvtest

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    ::testing::InitGoogleTest(&argc, argv);

    std::string tmpl = (fs::temp_directory_path() / "kavron-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        perror("mkdtemp");
        return 2;
    }
    kvtest::ChangeDirectory(tmpl);
    kvtest::SetHomeEnvironment(tmpl, "kavron-test-" + std::to_string(getpid()));
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::UnitTest::GetInstance()->listeners().Append(new kvtest::TestIsolation(tmpl));

    int rc;
    {
        QApplication app(argc, argv);
        vcl::WatchPostsFromWorkers();
        kvtest::UnscriptedDialogs dialogs;
        rc = RUN_ALL_TESTS();
    }
    if (!kvtest::KeepHomes()) {
        std::error_code ec;
        fs::remove_all(tmpl, ec);
    }
    return rc;
}
