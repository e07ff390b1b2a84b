#pragma once
// The values the four TCP tester links share, back to what the program starts with, for tests
// that change them (the links themselves never go back).
#include "links/tester/TestTCPIP.h"

namespace kvtest {

struct TesterLinkShared {
    int messageCounter, numberOfRetry, tcpMessageTimeout, setVarType;
    bool ioeot;
};

// The links' statics are constant-initialised, so this copy, made before main, holds their
// defaults.
inline const TesterLinkShared kTesterLinkStart{
    TTestTCPIP::MessageCounter.load(), TTestTCPIP::NumberOfRetry.load(),
    TTestTCPIP::TCPMessageTimeout.load(), TTestTCPIP::SETVARType.load(), TTestTCPIP::IOEOT.load()};

inline void ResetTesterLinkShared()
{
    TTestTCPIP::MessageCounter = kTesterLinkStart.messageCounter;
    TTestTCPIP::NumberOfRetry = kTesterLinkStart.numberOfRetry;
    TTestTCPIP::TCPMessageTimeout = kTesterLinkStart.tcpMessageTimeout;
    TTestTCPIP::SETVARType = kTesterLinkStart.setVarType;
    TTestTCPIP::IOEOT = kTesterLinkStart.ioeot;
}

}  // namespace kvtest
