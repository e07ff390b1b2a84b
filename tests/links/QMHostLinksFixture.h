#pragma once
// The tester window with the QM host on both of its QM links: Tester1 and Tester2 of type 5,
// open on ptys whose far ends the tester simulator holds as the host, DB52 on the in-process soft
// PLC.
#include "links/tester/Tester.h"
#include "model/HandlerBin.h"
#include "platform/serial/ComDevice.h"
#include "plc/PLCManager.h"
#include "plc/PLCUserSettings.h"
#include "sim/tester/TesterSim.h"
#include "tests/links/HandOverSupport.h"
#include "tests/plc/SoftPlcFixture.h"
#include "tests/support/NoticeCounter.h"
#include "tests/support/PtyPair.h"

#include <memory>
#include <string>

namespace kvtest {

class QMHostLinksFixture : public SoftPlcFixture {
protected:
    static constexpr unsigned kPort1 = 3;
    static constexpr unsigned kPort2 = 4;

    QMHostLinksFixture()
    {
        kvtest::ActivateHandOverBlocks();
        Scans();
        kvtest::RegisterHandlerBinBlocks();
        db52_ = std::make_unique<CPLCUserSettings>();
        serial::SetComDeviceResolver([this](unsigned n) {
            return n == kPort1   ? pty1_.DevicePath()
                   : n == kPort2 ? pty2_.DevicePath()
                                 : std::string();
        });
        form_ = std::make_unique<TfrmTester>(nullptr);
        form_->QMBindings.UserSettings = db52_.get();
    }
    ~QMHostLinksFixture() override
    {
        form_->Tester1->CloseConnection();
        form_->Tester2->CloseConnection();
        sim1_.reset();
        sim2_.reset();
        form_.reset();
        serial::SetComDeviceResolver({});
        CPLCManager::DestroyInstance();
    }

    // The host on both lines, both links open as QM-host links.
    void OpenQMLinks()
    {
        sim1_ = std::make_unique<testersim::TesterSim>(pty1_.FarFd(), 5);
        sim2_ = std::make_unique<testersim::TesterSim>(pty2_.FarFd(), 5);
        form_->Tester1->TesterType = 5;
        form_->Tester2->TesterType = 5;
        EXPECT_TRUE(form_->Tester1->OpenConnection(kPort1, "9600,n,8,1", CommDeviceRS232::fcKeep));
        EXPECT_TRUE(form_->Tester2->OpenConnection(kPort2, "9600,n,8,1", CommDeviceRS232::fcKeep));
    }

    kvtest::PtyPair pty1_, pty2_;
    kvtest::NoticeCounter notices_;
    std::unique_ptr<CPLCUserSettings> db52_;
    std::unique_ptr<TfrmTester> form_;
    std::unique_ptr<testersim::TesterSim> sim1_, sim2_;
};

}  // namespace kvtest
