/*
 * Shows a window and waits for it to become active, failing the test otherwise.
 */
#include "ActiveWindow.h"

#include <QTest>
#include <QWidget>

void showActive(QWidget& window)
{
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
}
