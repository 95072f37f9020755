/*
 * Returns 127.x.y.z with x in 64..249, y in 0..255 and z in 1..254.
 */
#include "LoopbackAddress.h"

#include <QRandomGenerator>

QString randomLoopbackAddress()
{
    auto* r = QRandomGenerator::global();
    return QStringLiteral("127.%1.%2.%3").arg(r->bounded(64, 250)).arg(r->bounded(0, 256)).arg(r->bounded(1, 255));
}
