#pragma once
// What the count tests share: report rich edits in the count form's font, a print dialog, the
// 40 vision-reject bins named as the tester form names them, the date of every report fixed.
#include "model/VisionRejectBin.h"
#include "model/VisionRejectBinSorter.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/Files.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "model/CFTVarianceCount.h"
#include "tests/support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kvcount {

inline void PutHklm(const std::string& key, const std::string& name, int value)
{
    TRegistry reg;
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(key, true);
    reg.WriteInteger(name, value);
}

// The integer value, or `missing` when there is none.
inline int GetHklm(const std::string& key, const std::string& name, int missing = -1)
{
    TRegistry reg(KEY_READ);
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return missing;
    return reg.ReadInteger(name);
}

inline std::string GetHklmText(const std::string& key, const std::string& name)
{
    TRegistry reg(KEY_READ);
    reg.setRootKey(HKEY_LOCAL_MACHINE);
    if (!reg.OpenKeyReadOnly(key) || !reg.ValueExists(name)) return "<none>";
    return reg.ReadString(name);
}

inline std::string Key(const char* sub = "")
{
    return std::string(CCFTVarianceCount::RegistryKey) + sub;
}

class CountFixture : public ::testing::Test {
protected:
    CountFixture() : vision_(40)
    {
        for (auto* e : {&editA_, &editB_}) {
            *e = std::make_unique<vcl::TRichEdit>(nullptr);
            (*e)->Font()->setName("MS Sans Serif");
            (*e)->Font()->setSize(8);
            (*e)->Font()->setCharset(vcl::GB2312_CHARSET);
        }
        dialog_ = std::make_unique<vcl::TPrintDialog>(nullptr);
        vision_.NameBins();
    }

    std::unique_ptr<CCFTVarianceCount> Engine(int machineType)
    {
        return std::make_unique<CCFTVarianceCount>(uint8_t(machineType), editA_.get(), editB_.get(),
                                                   dialog_.get(), &vision_);
    }

    // Counts of one side, different on every output so that a line showing the wrong count
    // shows up; `k` makes side B's differ from side A's.
    static void FillCounts(CCFTVarianceCount& c, unsigned side, int k)
    {
        c.SetInsertionQty(side, 1000 * k);
        for (unsigned i = 0; i < c.BinCount(); ++i)
            c.UpdateSortBinVariance(side, i, i < 8 ? int(i + 1) * 10 * k : int(i % 5));
        c.SetOSRejectQty(side, 11 * k);
        c.SetClearBinTurretQty(side, 2 * k);
        c.SetClearBinClamperQty(side, 3 * k);
        c.SetQABinQty(side, 5 * k);
        c.SetTurretRetestQty(side, 0, 4 * k);
        c.SetTurretRetestQty(side, 1, 6 * k);
        for (uint8_t v = 0; v < 3; ++v) c.SetVisionRejectQty(side, v, (v + 1) * k);
        c.SetVisionRejectBinQty(side, 1, 2 * k);
        c.SetVisionRejectBinQty(side, 20, 9876543);
        for (unsigned s = 0; s < 6; ++s) {
            c.SetTapeStationQty(side, s, int(100 + 10 * s) * k);
            c.SetEmptyPocketQty(side, s, int(s));
            c.Side[side].BOHQty[s] = int(s) * k;
            c.SetTapeStationEOH(side, s, int(2 * s));
        }
    }

    // Compares a saved report with its golden file; KAVRON_UPDATE_GOLDEN=1 rewrites the golden.
    void ExpectGolden(const std::string& saved, const std::string& golden)
    {
        const auto path =
            std::filesystem::path(kvtest::SourceDir()) / "tests/reports/golden" / golden;
        const std::string bytes = rtl::ReadWholeFile(saved);
        if (std::getenv("KAVRON_UPDATE_GOLDEN")) rtl::WriteFileAtomic(path.string(), bytes);
        EXPECT_EQ(bytes, rtl::ReadWholeFile(path.string())) << golden;
    }

    // 2026-01-01 08:00.
    rtl::ScopedFakeClock clock_{46023.0 + 8.0 / 24};
    vcl::ScriptedDialogs dialogs_;
    std::unique_ptr<vcl::TRichEdit> editA_, editB_;
    std::unique_ptr<vcl::TPrintDialog> dialog_;
    CVisionRejectBinSorter vision_;
};

}  // namespace kvcount
