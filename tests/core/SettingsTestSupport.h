#pragma once
// Helpers shared by the settings tests.

#include "core/GlobalVariable.h"
#include "platform/registry/RegFile.h"
#include "platform/registry/Registry.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kvtest {

inline constexpr const char* kOrvoTree = "HKEY_CURRENT_USER\\Software\\Orvo";
inline constexpr const char* kKavronTree = "HKEY_LOCAL_MACHINE\\Software\\Velmarke\\Kavron";

// A box as the settings showed it.
struct Shown {
    AnsiString Caption;
    AnsiString Text;
    bool operator==(const Shown&) const = default;
};

inline void PrintTo(const Shown& s, std::ostream* os) { *os << "[" << s.Caption << "] " << s.Text; }

// Removes both settings trees.
inline void DeleteTrees()
{
    TRegistry user;
    user.DeleteKey("\\Software\\Orvo");
    TRegistry machine;
    machine.setRootKey(HKEY_LOCAL_MACHINE);
    machine.DeleteKey("\\Software\\Velmarke");
}

// Every test starts on a store without either settings tree and records the boxes shown.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override { DeleteTrees(); }
    void TearDown() override { DeleteTrees(); }

    // The boxes shown since the last call; each had an OK button only.
    std::vector<Shown> Boxes()
    {
        std::vector<Shown> out;
        for (const vcl::DialogBox& box : dialogs_.boxes()) {
            EXPECT_EQ(box.kind, vcl::DialogBox::kMessageBox);
            EXPECT_EQ(box.flags, vcl::MB_OK) << box.caption;
            out.push_back({box.caption, box.text});
        }
        dialogs_.clear();
        return out;
    }

    // A store as the first start leaves it.
    void FirstStart()
    {
        TGlobalVariable g;
        ASSERT_TRUE(g.LoadSettingsAtStartUp());
        ASSERT_EQ(Boxes(), std::vector<Shown>{});
    }

    static std::string Export()
    {
        return registry::ExportRegText(kOrvoTree) + registry::ExportRegText(kKavronTree);
    }

    // A registry file's lines, for readable differences.
    static std::vector<std::string> Lines(const std::string& regFile)
    {
        std::vector<std::string> lines(1);
        for (size_t i = 2; i + 1 < regFile.size(); i += 2) {
            char c = regFile[i];
            if (c == '\n') {
                lines.emplace_back();
            } else if (c != '\r') {
                lines.back() += regFile[i + 1] ? '?' : c;
            }
        }
        return lines;
    }

    static std::string Golden(const std::string& name)
    {
        std::ifstream in(std::filesystem::path(SourceDir()) / "tests/core/golden" / name,
                         std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    vcl::ScriptedDialogs dialogs_;
};

// Opens a key of either tree for a test to change by hand.
class Key {
public:
    explicit Key(const AnsiString& path, HKEY root = HKEY_CURRENT_USER)
    {
        reg_.setRootKey(root);
        EXPECT_TRUE(reg_.OpenKey(path, true)) << path;
    }
    TRegistry* operator->() { return &reg_; }

private:
    TRegistry reg_;
};

}  // namespace kvtest
