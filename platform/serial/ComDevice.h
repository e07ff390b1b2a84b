#pragma once
#include <functional>
#include <string>

// Which device a port number COMn opens.
//
// The built-in rule (DefaultComDevice): the test map (SetTestDeviceMap), a list of "COMn=/path"
// entries separated by ';' (names without regard to case), wins for the ports it names (tests and
// the test-hook programs, from KAVRON_SERIAL_MAP, point ports at pseudo-terminals this way; a
// release program sets none); then the station's table,
// HKEY_LOCAL_MACHINE "\Software\Velmarke\Kavron\SerialPorts" value "COMn" (a text naming the
// device); every other port n is /dev/ttyS<n-1>. The station's settings lookup replaces the rule
// through SetComDeviceResolver and falls back to DefaultComDevice for ports its settings do not
// name.
namespace serial {

// Returns the device path for port n (n >= 1), or "" when the port has no device.
using ComDeviceResolver = std::function<std::string(unsigned portNumber)>;

std::string DefaultComDevice(unsigned portNumber);

// The test map the built-in rule reads first; an empty one names no port.
void SetTestDeviceMap(std::string map);

// Installs the resolver every later open uses; an empty one restores DefaultComDevice.
void SetComDeviceResolver(ComDeviceResolver resolver);

// The device of port n under the installed resolver.
std::string ComDevice(unsigned portNumber);

}  // namespace serial
