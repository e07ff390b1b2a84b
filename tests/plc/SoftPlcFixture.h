#pragma once
// The soft PLC in this process, scanned by the test: the link's calls reach its private image,
// and the test decides when the soft PLC takes a command or performs a request.
#include "platform/plc32/Image.h"
#include "platform/plc32/Plc32.h"
#include "platform/plc32/TestHooks.h"
#include "sim/softplc/Config.h"
#include "sim/softplc/SoftPlc.h"
#include "tests/support/PrimaryOnly.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The soft PLC laid out as this build's program has its blocks: the variant's (softplc --variant)
// in the variant build's tests.
inline softplc::Config BuildSoftPlcConfig()
{
    softplc::Config config = softplc::Config::Defaults();
    if (kvtest::VariantBuild()) config.UseVariantLayout();
    return config;
}

class SoftPlcFixture : public ::testing::Test {
protected:
    explicit SoftPlcFixture(softplc::Config config = BuildSoftPlcConfig())
        : config_(std::move(config)),
          image_(plc32::Image::CreatePrivate(config_.layout)),
          scoped_(image_),
          plc_(image_, config_)
    {
    }

    void Scans(int n = 1)
    {
        for (int i = 0; i < n; ++i) plc_.Scan();
    }

    // A control command; the reply without its "OK".
    std::string Sim(const std::string& command)
    {
        std::string reply = plc_.Execute(command);
        EXPECT_EQ(reply.rfind("OK", 0), 0u) << command << ": " << reply;
        return reply.size() > 3 ? reply.substr(3) : "";
    }
    long Get(const std::string& address) { return std::stol(Sim("GET " + address), nullptr, 0); }
    void Set(const std::string& address, long value)
    {
        Sim("SET " + address + " " + std::to_string(value));
    }

    size_t LogCount(const std::string& entry) const
    {
        auto log = plc_.CommandLog();
        return size_t(std::count(log.begin(), log.end(), entry));
    }
    std::vector<std::string> Log() const { return plc_.CommandLog(); }

    // A whole block in S7 byte order, as the soft PLC holds it.
    std::vector<uint8_t> S7Bytes(int db)
    {
        plc32::Image::Lock lock(*image_);
        auto bytes = image_->Bytes('D', db);
        return {bytes.begin(), bytes.end()};
    }

    softplc::Config config_;
    std::shared_ptr<plc32::Image> image_;
    plc32::test::ScopedImage scoped_;
    softplc::SoftPlc plc_;
};
