#pragma once

#include "core/common/Status.h"
#include "core/readback/ImageDiff.h"

#include <QHostAddress>
#include <atomic>
#include <cstdint>

// Reads the parameter block and the LoRaWAN tables out of a gateway over the
// update protocol: into boot mode, the protection code, reads in the window
// the device offers, then back to the application as an update leaves it.
struct DeviceReadbackOptions {
    quint16 applicationPort = 10000;
    quint16 bootPort = 2008;
    quint16 bootPortSec = 2007;
    int silenceMs = 10000; // give up after this long without an answer
    const std::atomic<bool>* cancel = nullptr;
};

// bank1 as the device holds it at 0x07000; bank2 from 0x80000 as far as its
// header and its closing zero say, never past the device's region for it.
// Both are checked as inspect checks them: what does not hold together fails
// with the reason.
Status readDeviceImages(const QHostAddress& address, const DeviceReadbackOptions& options, ImagePair& out);
