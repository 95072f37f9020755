/*
 * Table-driven test of Split_IP_Address on text typed as an IPv4 address. The expected results
 * accept exactly four dot-separated decimal parts from 0 to 255, with blanks and tabs trimmed
 * around the whole text and around each part, and parts handed back as written; any other shape,
 * sign, letter or inner blank fails.
 */
#include "core/common/SplitIpAddress.h"

#include <QTest>

class TestSplitIpAddress : public QObject {
    Q_OBJECT

private slots:
    void split_data();
    void split();
};

void TestSplitIpAddress::split_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    // Compared only when the split succeeds.
    QTest::addColumn<QStringList>("parts");

    QTest::newRow("plain") << "192.168.2.205" << true << QStringList{"192", "168", "2", "205"};
    QTest::newRow("bounds") << "0.0.255.255" << true << QStringList{"0", "0", "255", "255"};
    // Blanks beside the dots are trimmed from each part, so " 0 " gives "0".
    QTest::newRow("blanks around text and parts") << "  10 . 0 .0. 30  " << true << QStringList{"10", "0", "0", "30"};
    QTest::newRow("tab around text") << "\t10.0.0.30\t" << true << QStringList{"10", "0", "0", "30"};
    // Leading zeros are kept as typed, not normalised, and "099" still counts as 99, within range.
    QTest::newRow("leading zeros") << "010.000.001.099" << true << QStringList{"010", "000", "001", "099"};
    QTest::newRow("part above 255") << "10.0.0.300" << false << QStringList{};
    QTest::newRow("256 in first part") << "256.0.0.1" << false << QStringList{};
    QTest::newRow("no dot") << "192168" << false << QStringList{};
    QTest::newRow("two parts") << "10.0" << false << QStringList{};
    QTest::newRow("three parts") << "10.0.0" << false << QStringList{};
    QTest::newRow("five parts") << "10.0.0.1.2" << false << QStringList{};
    QTest::newRow("empty part") << "10..0.1" << false << QStringList{};
    QTest::newRow("trailing dot") << "10.0.0." << false << QStringList{};
    QTest::newRow("empty") << "" << false << QStringList{};
    QTest::newRow("letters") << "10.0.a.1" << false << QStringList{};
    // Signs are refused even though a plain integer conversion would take them.
    QTest::newRow("sign") << "10.0.-1.1" << false << QStringList{};
    QTest::newRow("plus sign") << "10.0.+1.1" << false << QStringList{};
    QTest::newRow("hexadecimal") << "10.0.0x1.1" << false << QStringList{};
    // Blanks are trimmed only at the ends of a part; one between digits fails the whole text.
    QTest::newRow("blank inside a part") << "10.0.1 2.1" << false << QStringList{};
}

void TestSplitIpAddress::split()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QStringList, parts);

    // A fixed array of four parts; what it holds after a failure is not checked.
    std::array<QString, 4> out;
    QCOMPARE(Split_IP_Address(text, out), ok);
    if (ok)
        QCOMPARE(QStringList(out.begin(), out.end()), parts);
}

QTEST_GUILESS_MAIN(TestSplitIpAddress)
#include "tst_split_ip_address.moc"
