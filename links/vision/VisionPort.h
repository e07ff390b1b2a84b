#pragma once
#include "core/CommRS232.h"

class TGlobalVariable;

// Opens the serial link of vision 1 or 2 from the vision settings: COM(VisionComPort + 1) with
// baud rate, parity letter, data and stop bits (the "2" settings for vision 2), on the Vitrox
// link unless the provider is Visdynamic (0). Both builds' vision windows open their links so.
bool OpenVisionPort(const TGlobalVariable& settings, int vision,
                    CommDeviceRS232::TCommRS232& vitrox, CommDeviceRS232::TCommRS232& visdynamic);
