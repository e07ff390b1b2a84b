#pragma once
// The windows inside a program's main window as the operator hook reports them, for the system
// tests of both programs: the production screen maximised over the MDI area, and the Window
// menu's Cascade and Tile keeping every window they arrange whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace apptest {

// One line to the operator hook, its answer ("ERR ..." when refused).
using AskHook = std::function<std::string(const std::string&)>;

struct Bounds {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const Bounds&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Bounds& b)
{
    return out << b.left << "," << b.top << " " << b.Width() << "x" << b.Height();
}

// "left top right bottom" as the hook answers BOUNDS and CLIENT.
inline bool ParseBounds(const std::string& text, Bounds& b)
{
    std::istringstream in(text);
    return bool(in >> b.left >> b.top >> b.right >> b.bottom);
}

// The main window's MDI area on the screen.
inline ::testing::AssertionResult MdiArea(const AskHook& ask, Bounds& area)
{
    Bounds main, client;
    if (!ParseBounds(ask("BOUNDS frmMainForm"), main) ||
        !ParseBounds(ask("CLIENT frmMainForm"), client))
        return ::testing::AssertionFailure() << "main window " << ask("BOUNDS frmMainForm")
                                             << ", its area " << ask("CLIENT frmMainForm");
    area = {main.left + client.left, main.top + client.top, main.left + client.right,
            main.top + client.bottom};
    return ::testing::AssertionSuccess();
}

// `form` maximised over the whole MDI area (a window of its own, maximised over the screen,
// covers it too).
inline ::testing::AssertionResult MaximisedOverTheArea(const AskHook& ask, const std::string& form)
{
    Bounds area, shown;
    if (auto r = MdiArea(ask, area); !r) return r;
    const std::string state = ask("STATE " + form), bounds = ask("BOUNDS " + form);
    const auto covers = [&] {
        return shown.left <= area.left && shown.top <= area.top && shown.right >= area.right &&
               shown.bottom >= area.bottom;
    };
    if (state != "maximized" || !ParseBounds(bounds, shown) || !covers())
        return ::testing::AssertionFailure()
               << form << " is " << state << " at " << bounds << ", the area " << area;
    return ::testing::AssertionSuccess();
}

// `form` a normal window of its own size in the MDI area, clear of every minimised window's
// icon: more than a title bar, its top left inside the area, its bottom above the icons.
inline ::testing::AssertionResult NormalAboveTheIcons(const AskHook& ask, const std::string& form)
{
    Bounds area, shown;
    if (auto r = MdiArea(ask, area); !r) return r;
    const std::string state = ask("STATE " + form), bounds = ask("BOUNDS " + form);
    if (state != "normal" || !ParseBounds(bounds, shown) || shown.Height() < 150 ||
        shown.Width() < 400 || shown.left < area.left || shown.top < area.top ||
        shown.right > area.right || shown.bottom > area.bottom)
        return ::testing::AssertionFailure()
               << form << " is " << state << " at " << bounds << ", the area " << area;
    std::istringstream children(ask("CHILDREN frmMainForm"));
    for (std::string child; children >> child;) {
        Bounds icon;
        if (ask("STATE " + child) != "minimized" || !ParseBounds(ask("BOUNDS " + child), icon))
            continue;
        if (icon.left < shown.right && shown.left < icon.right && icon.top < shown.bottom &&
            shown.top < icon.bottom)
            return ::testing::AssertionFailure()
                   << form << " at " << shown << " over the icon of " << child << " at " << icon;
    }
    return ::testing::AssertionSuccess();
}

// Window > Cascade over the given shown windows: each is normal again at its own size (a
// maximised one at least `least`, its normal size), each a step right of and below the one
// before it, all with their title bars in the area.
inline void ExpectCascadeKeepsEachSize(const AskHook& ask, const std::vector<std::string>& forms,
                                       int leastWidth, int leastHeight)
{
    std::map<std::string, Bounds> before;
    for (const std::string& form : forms) {
        ASSERT_TRUE(ParseBounds(ask("BOUNDS " + form), before[form])) << form;
        if (ask("STATE " + form) != "normal") before[form] = {};
    }
    Bounds area;
    ASSERT_TRUE(MdiArea(ask, area));
    ASSERT_EQ(ask("MENU frmMainForm mnuCascade"), "");

    std::vector<std::pair<Bounds, std::string>> after;
    for (const std::string& form : forms) {
        Bounds b;
        ASSERT_TRUE(ParseBounds(ask("BOUNDS " + form), b)) << form << ": " << ask("BOUNDS " + form);
        EXPECT_EQ(ask("STATE " + form), "normal") << form;
        if (before[form].Width() > 0) {
            EXPECT_EQ(b.Width(), before[form].Width()) << form << " " << b;
            EXPECT_EQ(b.Height(), before[form].Height()) << form << " " << b;
        } else {
            EXPECT_GE(b.Width(), leastWidth) << form << " " << b;
            EXPECT_GE(b.Height(), leastHeight) << form << " " << b;
        }
        EXPECT_TRUE(b.left >= area.left && b.top >= area.top && b.left < area.right &&
                    b.top < area.bottom)
            << form << " " << b << " outside the area " << area;
        after.emplace_back(b, form);
    }
    std::sort(after.begin(), after.end(),
              [](const auto& x, const auto& y) { return x.first.top < y.first.top; });
    for (size_t i = 1; i < after.size(); ++i) {
        EXPECT_GT(after[i].first.left, after[i - 1].first.left)
            << after[i].second << " " << after[i].first << " after " << after[i - 1].second << " "
            << after[i - 1].first;
        EXPECT_GT(after[i].first.top, after[i - 1].first.top) << after[i].second;
    }
}

// Window > Tile over the given shown windows: each a tile of its own inside the area, none a
// title bar alone, none over another.
inline void ExpectTileGivesEachATile(const AskHook& ask, const std::vector<std::string>& forms)
{
    Bounds area;
    ASSERT_TRUE(MdiArea(ask, area));
    ASSERT_EQ(ask("MENU frmMainForm mnuTile"), "");
    std::vector<std::pair<Bounds, std::string>> tiles;
    for (const std::string& form : forms) {
        Bounds b;
        ASSERT_TRUE(ParseBounds(ask("BOUNDS " + form), b)) << form;
        EXPECT_GE(b.Height(), 60) << form << " " << b;
        EXPECT_GE(b.Width(), 100) << form << " " << b;
        EXPECT_TRUE(b.left >= area.left && b.top >= area.top && b.right <= area.right &&
                    b.bottom <= area.bottom)
            << form << " " << b << " outside the area " << area;
        for (const auto& [o, name] : tiles)
            EXPECT_FALSE(b.left < o.right && o.left < b.right && b.top < o.bottom &&
                         o.top < b.bottom)
                << form << " " << b << " over " << name << " " << o;
        tiles.emplace_back(b, form);
    }
}

}  // namespace apptest

namespace apptest {

// Every form the program made is in `table` and shows each of its texts whole in the font each
// control gets (the station's fallback for the designed "MS Sans Serif" is wider), but for the
// forms of `leftToMend`, whose layouts still wait for it.
inline void ExpectEveryFormShowsItsTextsWhole(const AskHook& ask, std::vector<std::string> table,
                                              const std::vector<std::string>& leftToMend)
{
    std::sort(table.begin(), table.end());
    std::string listed;
    for (const std::string& form : table) listed += (listed.empty() ? "" : " ") + form;
    EXPECT_EQ(ask("FORMS"), listed) << "a form of the program is not in the table, or gone";
    // KAVRON_TEXTSFIT_SHOTS names a folder to save each form in, as measured, to look at (a
    // window of the MDI area not open draws nothing and is left out).
    const char* shots = std::getenv("KAVRON_TEXTSFIT_SHOTS");
    for (const std::string& form : table) {
        if (std::find(leftToMend.begin(), leftToMend.end(), form) == leftToMend.end())
            EXPECT_EQ(ask("CUT " + form), "") << form;
        if (shots && *shots)
            if (const std::string r = ask("SHOT " + form + " " + shots + "/" + form + ".png");
                !r.empty())
                std::cerr << form << ": " << r << "\n";
    }
}

}  // namespace apptest
