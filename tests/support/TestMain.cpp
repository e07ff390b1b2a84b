#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace kvtest {
namespace {
std::string g_home;
std::string g_unique;
}  // namespace

const std::string& Home() { return g_home; }
const std::string& UniqueName() { return g_unique; }

std::string SourceDir()
{
    const char* s = std::getenv("KAVRON_SOURCE_DIR");
    return s ? s : KAVRON_SOURCE_DIR_DEFAULT;
}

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
    kvtest::g_home = tmpl;
    kvtest::g_unique = "kavron-test-" + std::to_string(getpid());
    if (chdir(tmpl.c_str()) != 0) {
        perror("chdir");
        return 2;
    }
    setenv("KAVRON_REGISTRY", (fs::path(tmpl) / "registry.db").c_str(), 1);
    setenv("KAVRON_SOFTPLC_SHM", ("/" + kvtest::g_unique).c_str(), 1);
    setenv("KAVRON_DRIVE_ROOT", (fs::path(tmpl) / "drives").c_str(), 1);
    setenv("KAVRON_LOCK_DIR", (fs::path(tmpl) / "locks").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    int rc;
    {
        QApplication app(argc, argv);
        rc = RUN_ALL_TESTS();
    }
    if (!std::getenv("KAVRON_KEEP_HOME")) {
        std::error_code ec;
        fs::remove_all(tmpl, ec);
    }
    return rc;
}
