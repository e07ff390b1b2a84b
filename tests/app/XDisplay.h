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
#include <functional>
#include <memory>
#include <set>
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

    // The screen as the X server holds it, row after row of red, green, blue bytes; empty when it
    // cannot be grabbed.
    struct Picture {
        int width = 0, height = 0;
        std::vector<unsigned char> rgb;
        // The colour at (x, y) as 0xRRGGBB; -1 off the picture.
        long At(int x, int y) const
        {
            if (x < 0 || y < 0 || x >= width || y >= height) return -1;
            const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
            return long(rgb[i]) << 16 | long(rgb[i + 1]) << 8 | long(rgb[i + 2]);
        }
    };
    Picture Grab() const
    {
        Picture p;
        const std::string command =
            "import -display " + name_ + " -window root -depth 8 ppm:- 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        if (!out) return p;
        int maxValue = 0;
        if (std::fscanf(out, "P6 %d %d %d", &p.width, &p.height, &maxValue) == 3 &&
            maxValue == 255 && std::fgetc(out) != EOF) {
            p.rgb.resize(size_t(p.width) * size_t(p.height) * 3);
            if (std::fread(p.rgb.data(), 1, p.rgb.size(), out) != p.rgb.size()) p = Picture{};
        } else {
            p = Picture{};
        }
        pclose(out);
        return p;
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

// The main window is the top window on `display`, and every minimised window of its MDI area
// shows there as an icon drawn with its title bar (its caption, its buttons), none of them a
// rectangle of one colour, or comes to within `timeout`. `ask` is the program's operator hook.
inline ::testing::AssertionResult EveryMinimisedIconIsDrawn(
    const XDisplay& display, const std::function<std::string(const std::string&)>& ask,
    std::chrono::milliseconds timeout)
{
    struct Icon {
        std::string form;
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    std::vector<Icon> icons;
    std::string children = ask("CHILDREN frmMainForm");
    for (size_t at = 0; at < children.size();) {
        const size_t end = std::min(children.find(' ', at), children.size());
        const std::string form = children.substr(at, end - at);
        at = end + 1;
        if (form.empty() || ask("STATE " + form) != "minimized") continue;
        Icon icon{form};
        const std::string bounds = ask("BOUNDS " + form);
        if (std::sscanf(bounds.c_str(), "%d %d %d %d", &icon.left, &icon.top, &icon.right,
                        &icon.bottom) != 4)
            return ::testing::AssertionFailure() << form << " minimised at " << bounds;
        icons.push_back(icon);
    }
    if (icons.empty()) return ::testing::AssertionFailure() << "no minimised window: " << children;
    const std::string main = ask("TEXT frmMainForm");
    std::string uniform;
    if (kvtest::WaitFor(
            [&] {
                const std::vector<std::string> names = display.TopLevelNamesTopFirst();
                if (names.empty() || names.front() != main) {
                    uniform = " (the main window is not on top)";
                    return false;
                }
                const XDisplay::Picture screen = display.Grab();
                uniform.clear();
                if (screen.rgb.empty()) uniform = " (the screen could not be grabbed)";
                // Inside its outline, which the MDI area may draw round a window never painted:
                // a title bar shows at least its face, its caption's ink and its buttons' edges.
                for (const Icon& icon : icons) {
                    std::set<long> colours;
                    for (int y = icon.top + 2; y < icon.bottom - 2; ++y)
                        for (int x = icon.left + 2; x < icon.right - 2; ++x)
                            colours.insert(screen.At(x, y));
                    if (colours.size() < 3) {
                        char colour[16];
                        std::snprintf(colour, sizeof colour, "#%06lx",
                                      colours.empty() ? -1L : *colours.begin());
                        uniform += " " + icon.form + " (" + std::to_string(icon.left) + "," +
                                   std::to_string(icon.top) + " " +
                                   std::to_string(icon.right - icon.left) + "x" +
                                   std::to_string(icon.bottom - icon.top) + ": " +
                                   std::to_string(colours.size()) + " colour(s), " + colour + ")";
                    }
                }
                return uniform.empty();
            },
            timeout))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "icons not drawn:" << uniform;
}

}  // namespace apptest
