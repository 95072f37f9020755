#pragma once

#include "core/lorawan/DeviceLoRa.h"
#include "core/lorawan/table/CellGrid.h"

#include <QStringList>

struct RowClipboard;

// The device table: one row per device slot (row = slot + 1), columns as below.
class DeviceTable {
public:
    enum Column {
        ColNumber = 0,
        ColEnable,
        ColDeviceEUI,
        ColJoinEUI,
        ColDeviceName,
        ColActMethod,
        ColNetSessKey,
        ColAppSessKey,
        ColAppKey,
        ColDevAdd,
        ColClass,
        ColDiagTimeOut,
        ColRX2Datarate,
        ColMnemonic,
        ColCount
    };
    static constexpr int kRows = 1001;
    static constexpr int kDataCols = ColCount - 1;

    DeviceTable();

    CellGrid& grid() { return m_grid; }
    const CellGrid& grid() const { return m_grid; }

    // Every data cell empty and editable, every Enable box ticked.
    void clear();
    void showDevice(int row, const TDeviceLoRa& device);
    // Enable and the twelve texts into the device; its rules are not touched.
    void saveDevice(int row, TDeviceLoRa& device) const;
    // The key cells follow the activation method: OTAA locks the two session
    // keys and opens the application key, anything else the reverse.
    void applyMethodLock(int row);

    bool rowUsed(int row) const;
    // The first row after `after` whose EUI, name, address or mnemonic contains
    // `text` (ignoring case), going on from the top; 0 when none does.
    int findRow(const QString& text, int after) const;
    void copyRow(int row, RowClipboard& clip) const;
    void pasteRow(int row, const RowClipboard& clip);
    // A new empty, ticked, editable row at `row`; the last row's content is lost.
    void insertRow(int row);
    // Rows below `row` move up; the last row becomes empty, ticked and locked.
    void deleteRow(int row);

private:
    void resetRow(int row, bool readOnly);

    CellGrid m_grid;
};
