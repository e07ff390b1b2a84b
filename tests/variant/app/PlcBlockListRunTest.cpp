// The module setup's Register DB in the variant program: it opens the PLC manager's block list,
// whose registration is kept in the registry's block list; a number outside 1 to 255 is refused
// and registers nothing.
#include "tests/variant/app/VariantRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

const std::string kBlocks = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron\\PLC\\DataBlocks";

class PlcBlockListRunTest : public ::testing::Test, protected varianttest::ProgramRun {
protected:
    void SetUp() override { ASSERT_TRUE(StartSimulator()); }
    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        for (const apptest::Box& b : apptest::ReadBoxes(home_ / "dialogs.txt"))
            if (b.caption == "Register PLC DB") out.push_back(b.text);
        return out;
    }
};

TEST_F(PlcBlockListRunTest, RegisterDbOpensTheBlockListWhichRegistersABlock)
{
    // The first showing types 256 (refused), the second 38.
    modal_ =
        "frmPLCDBList|txtDBNumber=256|btnRegister|btnClose\n"
        "frmPLCDBList|txtDBNumber=38|btnRegister|btnClose";
    ASSERT_TRUE(WithSupervisor());
    ASSERT_TRUE(StartProgram()) << "no operator socket";
    ASSERT_TRUE(ShownBySupervisor("frmModuleSetupForm"));
    ASSERT_TRUE(OnItsPage("CLICK frmModuleSetupForm btnRegisterDB").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return Boxes().size() == 1; }, 30s));
    EXPECT_EQ(Boxes()[0], "Invalid DB Number!!");
    ASSERT_TRUE(op_.Command("CLICK frmModuleSetupForm btnRegisterDB").ok);
    ASSERT_TRUE(kvtest::WaitFor([&] { return Boxes().size() == 2; }, 30s));
    EXPECT_EQ(Boxes()[1], "Registration successful!!");
    program_->Signal(SIGTERM);
    EXPECT_EQ(program_->Wait(), 0);
    const auto blocks = varianttest::ExportIntegers(home_, kBlocks);
    EXPECT_EQ(blocks.count(kBlocks + "\\DB 38"), 1u);
    EXPECT_EQ(blocks.count(kBlocks + "\\DB 256"), 0u);
    EXPECT_EQ(blocks.count(kBlocks + "\\DB 3"), 1u) << "the blocks there stay";
}

}  // namespace
