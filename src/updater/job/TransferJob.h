#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>

// One transfer of the job: a file written at its start address, with what to
// do before and after it.
struct TransferOperation {
    bool protectionEnabled = true; // send the protection code first; only "0" turns it off
    bool goToBootBefore = false;
    bool goToAppBefore = false;
    QString ipAddress; // empty: the job's device address; else canonical dotted decimal
    quint16 port = 0;
    quint16 portSec = 0;
    bool eraseMemory = false;
    QString fileName;
    uint32_t startAddress = 0;
    uint8_t memoryType = 0;
    uint8_t bankType = 0;
    bool readBack = false;
    bool writeCss = false;
    uint32_t addressCss = 0;
    uint8_t commandCss = 0;
    bool writeInternalData = false;
    uint32_t widAddress = 0;
    uint8_t widCommand = 0;
    QByteArray widData;
    bool goToAppAfter = false;
};

struct TransferJob {
    QString version;
    QString title;
    QString ipAddress; // canonical dotted decimal
    quint16 applicationPort = 0;
    quint16 bootPort = 0;
    quint16 bootPortSec = 0;
    uint32_t addressProtection = 0;
    uint32_t protection = 0;
    QList<TransferOperation> operations;
};
