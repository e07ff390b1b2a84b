#include "links/tester/HandOver.h"
#include "links/vision/BinDataLogger.h"
#include "model/FlexiBin.h"
#include "plc/BlockMessage.h"
#include "plc/HSOBuffer.h"
#include "plc/PCPLC.h"
#include "plc/PLCReadDB53.h"
#include "plc/PLCSeqResetButton.h"
#include "plc/PLCUserSettings.h"
#include "platform/rtl/PiMutex.h"
#include "tests/support/RealTimeLocks.h"

#include <gtest/gtest.h>

#include <QMetaObject>
#include <QObject>

#include <mutex>
#include <thread>
#include <shared_mutex>
#include <vector>

// The locks the hand-over thread (SCHED_FIFO 20) and the worker cycle (SCHED_FIFO 10) share with
// the GUI thread and the other threads of normal priority. A plain lock among them lets a
// preempted holder keep the real-time thread past its handshake window.
struct rtl::RealTimeLockAudit {
    static std::vector<kvtest::RealTimeLock> Locks()
    {
        return {
            KV_REALTIME_LOCK(tManageXmtTestResultWtPLC, resultMutex_),
            KV_REALTIME_LOCK(tManageXmtTestResultWtPLC, threadMutex_),
            KV_REALTIME_LOCK(tManageXmtTestResultWtPLC, visionIdMutex_),
            KV_REALTIME_LOCK(CPLCUserSettings, lock_),
            KV_REALTIME_LOCK(CPLCReadDB53, lock_),
            KV_REALTIME_LOCK(plcmsg::CFailureStreak, lock_),
            KV_REALTIME_LOCK(TPCPLC, OptionsLock),
            KV_REALTIME_LOCK(TPCPLC, CommandBlockLock),
            KV_REALTIME_LOCK(TPCPLC, textLock_),
            KV_REALTIME_LOCK(TPCPLC, carryLock_),
            KV_REALTIME_LOCK(HSOBuffer, lock_),
            KV_REALTIME_LOCK(CPLCSeqResetButton, lock_),
            KV_REALTIME_LOCK(CBinDataLogger, FQueueLock),
            KV_REALTIME_LOCK(CFlexiBin, mapBlocksLock_),
        };
    }
};

static_assert(!rtl::kInheritsPriority<std::mutex> && !rtl::kInheritsPriority<std::shared_mutex>);

TEST(RealTimeLocks, EveryLockARealTimeThreadSharesInheritsPriority)
{
    kvtest::ExpectEveryLockInherits(rtl::RealTimeLockAudit::Locks());
}

TEST(RealTimeLocks, WhatARealTimeThreadTakesTowardsTheLogAndTheGuiInheritsPriority)
{
    kvtest::ExpectRealTimeCallsTakeNoPlainLock();
}

// The recorder sees what the old paths took: a plain mutex (the log file's lock, the mutex inside
// std::condition_variable_any) and Qt's posting, on a marked thread only; a lock that inherits
// priority it lets pass.
TEST(RealTimeLocks, TheRecorderSeesAPlainMutexAndQtsPostingOnAMarkedThreadOnly)
{
    if (!kvtest::RealTimeLockRecorder::Available()) GTEST_SKIP() << "no lock recorder here";
    std::mutex plain;
    rtl::PiMutex inheriting;
    QObject target;
    const auto takeAll = [&] {
        {
            std::lock_guard<std::mutex> lock(plain);
        }
        {
            std::lock_guard<rtl::PiMutex> lock(inheriting);
        }
        QMetaObject::invokeMethod(
            &target, [] {}, Qt::QueuedConnection);
    };
    kvtest::RealTimeLockRecorder recorder;
    std::thread(takeAll).join();
    EXPECT_TRUE(recorder.Takes().empty());
    std::thread([&] {
        rtl::MarkThisThreadRealTime();
        takeAll();
    }).join();
    const std::vector<std::string> takes = recorder.Takes();
    ASSERT_EQ(takes.size(), 2u);
    EXPECT_EQ(takes[0].rfind("a mutex without priority inheritance", 0), 0u) << takes[0];
    EXPECT_NE(takes[1].find("Qt's lock of the posted events"), std::string::npos) << takes[1];
    QCoreApplication::processEvents();
}
