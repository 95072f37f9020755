#pragma once

#include <QSize>

class QWidget;

// Lays the window out again for new texts and returns the size they need.
QSize relayoutForTexts(QWidget* window);

// After a language change: makes the window at least as large as its new
// texts need, so that no caption is cut. A window of fixed size stays fixed,
// at the new size.
void fitToTexts(QWidget* window);
