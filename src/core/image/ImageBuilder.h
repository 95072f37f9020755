#pragma once

#include "core/common/Status.h"
#include "core/image/LoRaWANParameterSet.h"
#include "core/image/ParamBlock.h"

#include <QByteArray>
#include <QString>
#include <cstdint>

class LoRaDeviceList;
namespace pugi {
class xml_document;
}

// Compiles a project's communication settings and LoRaWAN gateway files into
// the gateway's two memory images, and writes them into the project's bin folder.
class ImageBuilder {
public:
    // Device address at which bank2.bin is loaded.
    static constexpr uint32_t kTablesBase = 0x80000;
    // What the device has room for.
    static constexpr qint64 kBank1Capacity = 131072;
    static constexpr qint64 kBank2Capacity = 524288;

    // Builds both images of the project in `projectPath`. On failure the
    // images of the previous build are kept and the error text is returned.
    Status Build(const QString& projectPath);
    // The same from the two files themselves (either may be missing).
    Status Build(const QString& parGenFile, const QString& gatewayFile);
    // The same from the files already read: ParGen.xml's document and the
    // devices of the gateway file, whose first `fileDevices` slots are its
    // device elements.
    Status Build(const pugi::xml_document& parGen, const LoRaDeviceList& devices, int fileDevices);

    // Writes both images into `projectPath`/bin as one pair, creating the
    // folder when needed; on failure the old pair stays.
    Status Write_Files(const QString& projectPath) const;

    const QByteArray& bank1() const { return m_bank1; }
    const QByteArray& bank2() const { return m_bank2; }
    const TLoRaWAN_ParGen& loRaWANParGen() const { return m_parGen; }

    static QString binFolder(const QString& projectPath);

private:
    // `parGen` null: read from `parGenFile`. `devices` null: read from
    // `gatewayFile` in the mode of ParGen.xml.
    Status build(const pugi::xml_document* parGen, const QString& parGenFile, const QString& gatewayFile,
                 const LoRaDeviceList* devices, int fileDevices);

    ParamBlock m_block;
    TLoRaWAN_ParGen m_parGen = TLoRaWAN_ParGen::defaults();
    QByteArray m_bank1;
    QByteArray m_bank2;
};
