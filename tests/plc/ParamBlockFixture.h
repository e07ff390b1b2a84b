#pragma once
// A parameter block against the soft PLC in this process, on an empty registry, with every box
// recorded instead of shown.
#include "platform/registry/Registry.h"
#include "plc/StartUpOwed.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "tests/core/SettingsTestSupport.h"
#include "tests/plc/SoftPlcFixture.h"

#include <cstdint>
#include <string>
#include <vector>

class ParamBlockFixture : public SoftPlcFixture {
protected:
    ParamBlockFixture()
    {
        ClearRegistry();
        Scans();
    }
    // What a test left owed is not made in the next.
    ~ParamBlockFixture() override { plcstartup::Forget(this); }

    // A start beside a link that is down: another block's first read is owed, and the start
    // waits for the link until plcstartup::SendOwed makes it.
    void StartWaitingForTheLink()
    {
        Sim("LINK DOWN");
        ASSERT_FALSE(plcstartup::Run(this, [] {
            std::uint16_t word = 0;
            return ReadVals('D', 0, 52, 1, &word) != 0;
        }));
        ASSERT_TRUE(plcstartup::AwaitingLink());
    }

    static void ClearRegistry() { kvtest::DeleteTrees(); }

    // One value of a key, read or written on a registry object of its own.
    template <class Fn>
    static auto OnKey(HKEY root, const std::string& path, Fn fn)
    {
        TRegistry reg;
        reg.setRootKey(root);
        EXPECT_TRUE(reg.OpenKey(path, true)) << path;
        return fn(reg);
    }
    // The names of a key's values, in the order they were made.
    static std::vector<std::string> ValueNames(HKEY root, const std::string& path)
    {
        return OnKey(root, path, [](TRegistry& r) {
            std::vector<std::string> names;
            r.GetValueNames(names);
            return names;
        });
    }
    static bool Exists(HKEY root, const std::string& path, const std::string& name)
    {
        return OnKey(root, path, [&](TRegistry& r) { return r.ValueExists(name); });
    }
    static int Int(HKEY root, const std::string& path, const std::string& name)
    {
        return OnKey(root, path, [&](TRegistry& r) { return r.ReadInteger(name); });
    }
    static std::string Str(HKEY root, const std::string& path, const std::string& name)
    {
        return OnKey(root, path, [&](TRegistry& r) { return r.ReadString(name); });
    }
    static void PutInt(HKEY root, const std::string& path, const std::string& name, int value)
    {
        OnKey(root, path, [&](TRegistry& r) { r.WriteInteger(name, value); });
    }
    static void PutStr(HKEY root, const std::string& path, const std::string& name,
                       const std::string& value)
    {
        OnKey(root, path, [&](TRegistry& r) { r.WriteString(name, value); });
    }

    // The captions of the boxes shown so far.
    std::vector<std::string> Captions() const
    {
        std::vector<std::string> out;
        for (const auto& box : dialogs_.boxes()) out.push_back(box.caption);
        return out;
    }

    vcl::ScriptedDialogs dialogs_;
};
