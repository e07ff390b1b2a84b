#include "platform/win/Network.h"

#include <gtest/gtest.h>

// The main window's network check and the machine data's upload check both answer through this:
// -1 no network, 0 LAN, 1 WAN; only 0 lets an upload or a lot change go ahead.
TEST(Network, TheCheckAnswersTheSystemsCodeOfEachKind)
{
    EXPECT_EQ(win::NetworkAliveCode(win::NetworkKind::None), -1);
    EXPECT_EQ(win::NetworkAliveCode(win::NetworkKind::Lan), 0);
    EXPECT_EQ(win::NetworkAliveCode(win::NetworkKind::Wan), 1);
    EXPECT_EQ(win::NetworkAliveCode(win::NetworkKind(7)), 2);
}
