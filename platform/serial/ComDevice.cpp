#include "platform/serial/ComDevice.h"

#include "platform/registry/Registry.h"

#include <exception>
#include <mutex>
#include <strings.h>
#include <utility>

namespace serial {
namespace {

std::mutex g_mutex;
ComDeviceResolver g_resolver;
std::string g_testMap;  // under g_mutex

std::string FromMap(const std::string& map, unsigned portNumber)
{
    const std::string name = "COM" + std::to_string(portNumber);
    std::string::size_type start = 0;
    while (start <= map.size()) {
        auto end = map.find(';', start);
        if (end == std::string::npos) end = map.size();
        const std::string entry = map.substr(start, end - start);
        const auto eq = entry.find('=');
        if (eq == name.size() && strncasecmp(entry.c_str(), name.c_str(), eq) == 0)
            return entry.substr(eq + 1);
        start = end + 1;
    }
    return "";
}

// The station's own table: HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\SerialPorts", a
// text value per port named "COMn". A missing or unreadable entry names nothing.
std::string FromRegistry(unsigned portNumber)
{
    try {
        registry::TRegistry reg(registry::KEY_READ);
        reg.setRootKey(registry::HKEY_LOCAL_MACHINE);
        if (!reg.OpenKeyReadOnly("\\Software\\Velmarke\\Kavron\\SerialPorts")) return "";
        const std::string name = "COM" + std::to_string(portNumber);
        if (!reg.ValueExists(name)) return "";
        std::string device = reg.ReadString(name);
        const auto end = device.find_last_not_of(" \t");
        device.erase(end == std::string::npos ? 0 : end + 1);
        device.erase(0, device.find_first_not_of(" \t"));
        return device;
    } catch (const std::exception&) {
        return "";  // a value of another type: the port keeps the built-in device
    }
}

}  // namespace

std::string DefaultComDevice(unsigned portNumber)
{
    if (portNumber == 0) return "";
    std::string map;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        map = g_testMap;
    }
    if (std::string device = FromMap(map, portNumber); !device.empty()) return device;
    if (std::string device = FromRegistry(portNumber); !device.empty()) return device;
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

void SetTestDeviceMap(std::string map)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_testMap = std::move(map);
}

void SetComDeviceResolver(ComDeviceResolver resolver)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_resolver = std::move(resolver);
}

std::string ComDevice(unsigned portNumber)
{
    ComDeviceResolver resolver;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        resolver = g_resolver;
    }
    return resolver ? resolver(portNumber) : DefaultComDevice(portNumber);
}

}  // namespace serial
