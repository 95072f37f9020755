#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Test images and job files like the configurator writes them: a firmware
// file, a parameter block with a good checksum and a LoRaWAN tables image,
// all generated here.
class JobFixture {
public:
    enum Option { FirmwareAndConfiguration = 0, Firmware = 1, Configuration = 2 };

    explicit JobFixture(int firmwareSize = 40000, int bank2Size = 9000);

    QString folder() const { return m_dir.path(); }
    QString jobPath() const;
    QString firmwarePath() const;
    QString bank1Path() const;
    QString bank2Path() const;
    QByteArray firmware() const { return m_firmware; }
    QByteArray bank1() const { return m_bank1; }
    QByteArray bank2() const { return m_bank2; }

    // The job's text for `address`; written to jobPath() by writeJob.
    QByteArray jobXml(Option option, bool readBack, const QString& address) const;
    void writeJob(Option option, bool readBack, const QString& address) const;
    void writeJobText(const QByteArray& xml) const;

    // Replaces the parameter block by one whose checksum is off by one.
    void breakBank1Checksum();

private:
    QTemporaryDir m_dir;
    QByteArray m_firmware;
    QByteArray m_bank1;
    QByteArray m_bank2;
};

// Random bytes of a fixed seed: the same images every run.
QByteArray testBytes(int size, quint32 seed);
// A 2048-byte parameter block with its checksum at 2044..2047.
QByteArray sealedParameterBlock(quint32 seed);
