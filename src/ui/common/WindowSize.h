#pragma once

#include <QSize>

class QWidget;

// Sizes of resizable windows, kept in the settings from one run to the next
// under the window's object name.

// Resizes `window` to its remembered size, or to `preferred` the first time;
// either way no larger than the screen's free area, so that its buttons stay
// on a small screen. Does so again each time the window is shown, and
// remembers its size each time it is hidden.
void rememberWindowSize(QWidget* window, QSize preferred);

// Resizes `window` to `size`, made no larger than the screen's free area.
void resizeWithinScreen(QWidget* window, QSize size);
