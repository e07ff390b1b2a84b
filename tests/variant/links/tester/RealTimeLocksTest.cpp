#include "links/tester/HandOver.h"
#include "links/tester/TestTCPIP.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCUserSettings.h"
#include "platform/rtl/PiMutex.h"
#include "tests/support/RealTimeLocks.h"
#include "qmhost/QMCombineDatalogTCPIP.h"
#include "visiontcp/VisionTCPIP.h"

#include <gtest/gtest.h>

#include <vector>

// The locks the variant's hand-over thread (SCHED_FIFO 20) shares with the GUI thread and the
// links' threads of normal priority: its own, the blocks', the TCP tester links', the vision
// links' registers and the QM host's records it fills in as a unit leaves.
struct rtl::RealTimeLockAudit {
    static std::vector<kvtest::RealTimeLock> Locks()
    {
        return {
            KV_REALTIME_LOCK(tManageXmtTestResultWtPLC, endMutex_),
            KV_REALTIME_LOCK(tManageXmtTestResultWtPLC, threadMutex_),
            KV_REALTIME_LOCK(CPLCUserSettings, lock_),
            KV_REALTIME_LOCK(CPLCReadDB53, lock_),
            KV_REALTIME_LOCK(TTestTCPIP, lock_),
            KV_REALTIME_LOCK(TVisionTCPIP, registersLock_),
            KV_REALTIME_LOCK(TQMCombineDatalogTCPIP, recordsLock_),
        };
    }
};

TEST(VariantRealTimeLocks, EveryLockTheHandOverSharesInheritsPriority)
{
    kvtest::ExpectEveryLockInherits(rtl::RealTimeLockAudit::Locks());
}

TEST(VariantRealTimeLocks, WhatARealTimeThreadTakesTowardsTheLogAndTheGuiInheritsPriority)
{
    kvtest::ExpectRealTimeCallsTakeNoPlainLock();
}
