/*
 * Builds repeatable test images and job XML in a temporary folder. The constructor writes a
 * firmware image, a checksummed parameter block and a bank-2 image to the paths ProjectLayout
 * gives for that folder. jobXml and writeJob then describe sending some of them to one address.
 * The images use seeds 1, 2 and 3, so every run yields the same bytes, and breakBank1Checksum
 * rewrites the bank-1 file after altering its stored sum.
 */
#include "JobFixture.h"
#include "core/common/ProjectLayout.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

QByteArray testBytes(int size, quint32 seed)
{
    // A fixed seed gives the same sequence every time; bounded(256) yields values 0..255.
    QRandomGenerator r(seed);
    QByteArray b(size, Qt::Uninitialized);
    for (char& c : b)
        c = char(r.bounded(256));
    return b;
}

QByteArray sealedParameterBlock(quint32 seed)
{
    // The checksum is the plain sum of the 2044 data bytes, appended least significant byte first.
    // For example, a sum of 0x0003F2A1 appends A1 F2 03 00, giving 2048 bytes.
    QByteArray b = testBytes(2044, seed);
    quint32 sum = 0;
    // A quint32 cannot overflow here: 2044 bytes of at most 255 sum to under 521,220.
    for (char c : b)
        sum += quint8(c);
    for (int i = 0; i < 4; ++i)
        b.append(char((sum >> (8 * i)) & 0xFF));
    return b;
}

namespace {
// A file that cannot be opened is left unwritten without any report.
void writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(data);
}
} // namespace

JobFixture::JobFixture(int firmwareSize, int bank2Size)
    : m_firmware(testBytes(firmwareSize, 1))
    , m_bank1(sealedParameterBlock(2))
    , m_bank2(testBytes(bank2Size, 3))
{
    // The bin folder must exist before the three writes below, or they would silently fail.
    QDir(m_dir.path()).mkpath(ProjectLayout::binFolderName());
    writeFile(firmwarePath(), m_firmware);
    writeFile(bank1Path(), m_bank1);
    writeFile(bank2Path(), m_bank2);
}

QString JobFixture::jobPath() const { return QDir(m_dir.path()).filePath(ProjectLayout::jobFileName()); }
QString JobFixture::firmwarePath() const { return ProjectLayout::firmwareFile(m_dir.path()); }
QString JobFixture::bank1Path() const { return ProjectLayout::bank1File(m_dir.path()); }
QString JobFixture::bank2Path() const { return ProjectLayout::bank2File(m_dir.path()); }

QByteArray JobFixture::jobXml(Option option, bool readBack, const QString& address) const
{
    struct Op {
        QString file;
        const char* start;
        const char* bank;
        const char* css;
        bool last;
    };
    QList<Op> ops;
    // The firmware operation is marked last only for the Firmware option. Otherwise bank 2 ends
    // the list, so exactly one operation carries GoToApp_After=1.
    if (option != Configuration)
        ops.append({firmwarePath(), "0x8000", "1", "1", option == Firmware});
    if (option != Firmware) {
        // Both parameter images go to bank 2 with Write_CSS 0, at 0x07000 and 0x80000
        // respectively.
        ops.append({bank1Path(), "0x07000", "2", "0", false});
        ops.append({bank2Path(), "0x80000", "2", "0", true});
    }
    // The address is inserted as-is into the fixed header, which also sets the ports and
    // protection values for the whole job.
    QByteArray x =
        "<Ethernet_Update><Version>1000</Version><Title>Tarvex - KX48R21 Ethernet Update</Title>"
        "<IP_Address_Dev>"
        + address.toUtf8()
        + "</IP_Address_Dev>"
          "<Application_Port>10000</Application_Port><Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec>"
          "<Address_Protection>0x07800</Address_Protection><Protections><Protection>0x4B5</Protection></Protections>"
          "<Operations>";
    for (const Op& op : ops) {
        x += "<Operation><Ope_Protection_Enabled></Ope_Protection_Enabled><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>"
             "<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address></Ope_IP_Address><Ope_Port>2008</Ope_Port>"
             "<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory>";
        x += "<Ope_FileName>" + op.file.toUtf8() + "</Ope_FileName>";
        x += QByteArray("<Ope_Start_Address>") + op.start + "</Ope_Start_Address><Ope_Memory_Type>0</Ope_Memory_Type>";
        x += QByteArray("<Ope_Bank_Type>") + op.bank + "</Ope_Bank_Type>";
        // The read-back choice applies alike to every operation.
        x += QByteArray("<Ope_Read_Back>") + (readBack ? "1" : "0") + "</Ope_Read_Back>";
        x += QByteArray("<Ope_Write_CSS>") + op.css + "</Ope_Write_CSS>";
        x += "<Ope_Address_CSS>0x07A00</Ope_Address_CSS><Ope_Command_CSS>0x02</Ope_Command_CSS>"
             "<Ope_Write_Internal_Data>0</Ope_Write_Internal_Data><Ope_WID_Address>0x07810</Ope_WID_Address>"
             "<Ope_WID_Command>0x02</Ope_WID_Command><Ope_WID_Data>0x00, 0x00, 0x00, 0x01</Ope_WID_Data>";
        x += QByteArray("<Ope_GoToApp_After>") + (op.last ? "1" : "0") + "</Ope_GoToApp_After></Operation>";
    }
    x += "</Operations></Ethernet_Update>";
    return x;
}

void JobFixture::writeJob(Option option, bool readBack, const QString& address) const
{
    writeJobText(jobXml(option, readBack, address));
}

void JobFixture::writeJobText(const QByteArray& xml) const { writeFile(jobPath(), xml); }

void JobFixture::breakBank1Checksum()
{
    // Adds one to the low byte of the stored sum at offset 2044, so the stored sum no longer
    // matches the data. The file is rewritten so that a job reading it sees the change.
    m_bank1[2044] = char(quint8(m_bank1[2044]) + 1);
    writeFile(bank1Path(), m_bank1);
}
