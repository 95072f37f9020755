#pragma once

class QWidget;

// Shows `window` and waits until it is the active one, as the user meets it;
// fails the running test when it never gets there.
void showActive(QWidget& window);
