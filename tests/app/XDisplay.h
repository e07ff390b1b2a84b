#pragma once
// A real X server for the system tests that must see what is on top: Xvfb at the station's
// 1024x768, no window manager, as the demo's display is. A program shown on it (the xcb platform)
// has top-level windows in an X stacking order, which the offscreen platform does not keep.
#include "tests/app/ProgramProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace apptest {

class XDisplay {
public:
    // Starts Xvfb; its log and the display number it picks go to home/xvfb.log.
    explicit XDisplay(const std::filesystem::path& home) : log_(home / "xvfb.log")
    {
        server_ = std::make_unique<ProgramProcess>(
            "/usr/bin/Xvfb",
            std::vector<std::string>{"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten",
                                     "tcp"},
            home, Environment{}, "xvfb.log");
    }
    // ":N" once the server is up; empty when it did not come up within `timeout`.
    std::string Name(std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        kvtest::WaitFor(
            [&] {
                for (const std::string& line : ReadLines(log_))
                    if (!line.empty() && line.find_first_not_of("0123456789") == std::string::npos)
                        name_ = ":" + line;
                return !name_.empty() || !server_->Running();
            },
            timeout);
        return name_;
    }
    // What a program needs of its environment to show itself here. The X keyboard library reads
    // strings in ways the address sanitizer's strict string checks refuse, so those are off.
    void AddTo(Environment& env) const
    {
        env["DISPLAY"] = name_;
        env["QT_QPA_PLATFORM"] = "xcb";
        std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
        const std::string strict = "strict_string_checks=1";
        if (const size_t at = asan.find(strict); at != std::string::npos)
            asan.replace(at, strict.size(), "strict_string_checks=0");
        env["ASAN_OPTIONS"] = asan;
    }
    // The names of the root window's children, the top one first (xwininfo lists them so).
    std::vector<std::string> TopLevelNamesTopFirst() const
    {
        std::vector<std::string> names;
        const std::string command = "xwininfo -display " + name_ + " -root -children 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        if (!out) return names;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, out)) {
            const std::string line = buf;
            const size_t open = line.find(" \"");
            const size_t close = line.find("\": (");
            if (line.find("0x") == std::string::npos || open == std::string::npos ||
                close == std::string::npos || close <= open)
                continue;
            names.push_back(line.substr(open + 2, close - open - 2));
        }
        pclose(out);
        return names;
    }

private:
    std::filesystem::path log_;
    std::unique_ptr<ProgramProcess> server_;
    std::string name_;
};

// The top-level window captioned `above` lies over the one captioned `below` on `display`, or
// comes to within `timeout` (the X server takes the program's requests in its own time).
inline ::testing::AssertionResult ComesOnTopOf(const XDisplay& display, const std::string& above,
                                               const std::string& below,
                                               std::chrono::milliseconds timeout)
{
    std::vector<std::string> names;
    const auto at = [&](const std::string& name) {
        return std::find(names.begin(), names.end(), name) - names.begin();
    };
    if (kvtest::WaitFor(
            [&] {
                names = display.TopLevelNamesTopFirst();
                return at(above) < at(below) && at(below) < std::ptrdiff_t(names.size());
            },
            timeout))
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure()
                   << "\"" << above << "\" not over \"" << below << "\"; from the top:";
    for (const std::string& n : names) failure << " \"" << n << "\"";
    return failure;
}

}  // namespace apptest
