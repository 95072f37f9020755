#pragma once

#include <QString>

// A fresh address in 127.0.0.0/8, unlikely to be in use by anything else.
QString randomLoopbackAddress();
