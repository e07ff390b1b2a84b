#pragma once
// The soft PLC in this process, on a private image the PLC link's calls reach; scanned by the
// test, and its control commands answered at once. Scripted boxes for the test's lifetime.
#include "platform/plc32/Image.h"
#include "platform/plc32/TestHooks.h"
#include "platform/vcl/ScriptedDialogs.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"

#include <memory>

struct InProcessSoftPlc {
    InProcessSoftPlc()
        : config_(softplc::Config::Defaults()),
          image_(plc32::Image::CreatePrivate(config_.layout)),
          scoped_(image_),
          plc_(image_, config_)
    {
    }
    vcl::ScriptedDialogs dialogs_;
    softplc::Config config_;
    std::shared_ptr<plc32::Image> image_;
    plc32::test::ScopedImage scoped_;
    softplc::SoftPlc plc_;
};
