// The named handshake bits against the addresses the blocks' descriptions give them.

#include "plc/HandshakeBits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pairs a readable bit address with the constant under test, so the expected group and mask are
// worked out from the address and not typed in twice.
struct Named {
    const char* address;  // "DB52.DBX151.3"
    HandshakeBit bit;
};

// The group and mask an address means: DB52 bits count their groups from byte 150, DB53's from 0.
HandshakeBit FromAddress(const std::string& address)
{
    // rfind with start 0 can match only at the beginning, which makes this a prefix test.
    const bool db52 = address.rfind("DB52.", 0) == 0;
    // The search for the dot starts at the byte number, because the first dot of the address
    // stands behind the block name.
    const std::size_t x = address.find("DBX") + 3, dot = address.find('.', x);
    const int byte = std::stoi(address.substr(x, dot - x));
    const int bit = std::stoi(address.substr(dot + 1));
    // "DB52.DBX151.3" gives group 151 - 150 = 1 and mask 1 << 3 = 0x08; "DB53.DBX5.4" keeps group
    // 5 and gets mask 0x10.
    return {db52 ? byte - 150 : byte, std::uint8_t(1u << bit)};
}

TEST(HandshakeBits, EachNameIsTheBitOfItsAddress)
{
    // DetaperReelLoaded counts reels from 1 and starts at bit 2, so reel 3 is bit 4.
    const std::vector<Named> names = {
        {"DB52.DBX150.0", db52::PreRunLotActive},
        {"DB52.DBX150.1", db52::RS232TestResultActivated},
        {"DB52.DBX150.2", db52::ResultStrobe},
        {"DB52.DBX151.0", db52::FlexiBinActivated},
        {"DB52.DBX151.1", db52::FullBinMapRequest},
        {"DB52.DBX151.2", db52::SorterActivated},
        {"DB52.DBX151.3", db52::LotActiveSideA},
        {"DB52.DBX151.4", db52::LotActiveSideB},
        {"DB52.DBX151.5", db52::HighYieldPreRunActive},
        {"DB52.DBX151.7", db52::TcpTestResultWithIOEOT},
        {"DB52.DBX152.0", db52::HighYieldMappingBusy},
        {"DB52.DBX152.7", db52::QMDatalogInProgress},
        {"DB52.DBX153.0", db52::PartialReelRemovalFeature},
        {"DB52.DBX153.7", db52::EndLot},
        {"DB52.DBX154.2", db52::DetaperReelLoaded(1)},
        {"DB52.DBX154.3", db52::DetaperReelLoaded(2)},
        {"DB52.DBX154.4", db52::DetaperReelLoaded(3)},
        {"DB52.DBX155.0", db52::SmartBinActivated},
        {"DB52.DBX158.0", db52::EndLotSideA},
        {"DB52.DBX158.1", db52::EndLotSideB},
        {"DB52.DBX158.3", db52::TestBinLoggerActivated},
        {"DB52.DBX156.3", db52::At(156, 3)},
        {"DB53.DBX0.6", db53::FullBinMapAcknowledge},
        {"DB53.DBX1.6", db53::HighYieldMapReady},
        {"DB53.DBX5.4", db53::At(5, 4)},
    };
    for (const Named& n : names) {
        // The group and mask alone would not tell which row failed, so the trace adds the address
        // to the message.
        SCOPED_TRACE(n.address);
        const HandshakeBit want = FromAddress(n.address);
        EXPECT_EQ(n.bit.Group, want.Group);
        EXPECT_EQ(n.bit.Mask, want.Mask);
    }
}

}  // namespace
