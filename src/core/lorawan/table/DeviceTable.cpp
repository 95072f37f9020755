/*
 * Moves devices between the model and the device grid through one table of member pointers for
 * columns 2 to 13, while the Enable tick lives in GridCell::checked. The same mapping serves
 * display, saving and the row clipboard. The activation-method lock sets which key cells are
 * read-only.
 */
#include "core/lorawan/table/DeviceTable.h"

#include "core/app/RowClipboard.h"

namespace {
// The text columns 2..13 and their fields, in column order.
QString TDeviceLoRa::*const kTextFields[] = {
    &TDeviceLoRa::FDeviceEUI,  &TDeviceLoRa::FJoinEUI,     &TDeviceLoRa::FDeviceName,  &TDeviceLoRa::FActMethod,
    &TDeviceLoRa::FNetSessKey, &TDeviceLoRa::FAppSessKey,  &TDeviceLoRa::FAppKey,      &TDeviceLoRa::FDevAdd,
    &TDeviceLoRa::FClassLoRa,  &TDeviceLoRa::FDiagTimeOut, &TDeviceLoRa::FRX2Datarate, &TDeviceLoRa::FMnemonic,
};
// Keeps the member-pointer table in step with the column enum: twelve fields for ColDeviceEUI
// through ColMnemonic.
static_assert(std::size(kTextFields) == DeviceTable::ColMnemonic - DeviceTable::ColDeviceEUI + 1);

const QString kYes = QStringLiteral("Y");
const QString kNo = QStringLiteral("N");
} // namespace

DeviceTable::DeviceTable()
    : m_grid(kRows, ColCount)
{
    clear();
}

void DeviceTable::clear()
{
    for (int r = 1; r < kRows; ++r)
        resetRow(r, false);
}

void DeviceTable::resetRow(int row, bool readOnly)
{
    // Starts at ColEnable, so the row number in column 0 survives.
    for (int c = ColEnable; c < ColCount; ++c) {
        GridCell& cell = m_grid.cell(row, c);
        cell.text.clear();
        cell.checked = c == ColEnable;
        cell.readOnly = readOnly;
    }
}

void DeviceTable::showDevice(int row, const TDeviceLoRa& device)
{
    m_grid.cell(row, ColEnable).checked = device.FEnable;
    for (int c = ColDeviceEUI; c < ColCount; ++c)
        m_grid.setText(row, c, device.*kTextFields[c - ColDeviceEUI]);
    applyMethodLock(row);
}

void DeviceTable::saveDevice(int row, TDeviceLoRa& device) const
{
    device.FEnable = m_grid.cell(row, ColEnable).checked;
    for (int c = ColDeviceEUI; c < ColCount; ++c)
        device.*kTextFields[c - ColDeviceEUI] = m_grid.text(row, c);
}

void DeviceTable::applyMethodLock(int row)
{
    // Only the exact OTAA text counts. An empty or any other method opens both session keys and
    // locks the application key.
    const bool otaa = m_grid.text(row, ColActMethod) == QLatin1String(kActMethodOTAA);
    m_grid.cell(row, ColNetSessKey).readOnly = otaa;
    m_grid.cell(row, ColAppSessKey).readOnly = otaa;
    m_grid.cell(row, ColAppKey).readOnly = !otaa;
}

bool DeviceTable::rowUsed(int row) const
{
    for (int c = ColDeviceEUI; c < ColCount; ++c)
        if (!m_grid.text(row, c).isEmpty())
            return true;
    return false;
}

int DeviceTable::findRow(const QString& text, int after) const
{
    const QString wanted = text.trimmed();
    if (wanted.isEmpty())
        return 0;
    const int rows = kRows - 1;
    for (int i = 1; i <= rows; ++i) {
        // Wraps around rows 1..rows, starting just after `after`. With 1000 rows, after = 1000 and
        // i = 1 give row 1. i = rows comes back to `after` itself, so that row is searched last.
        // after = 0 starts at row 1.
        const int row = (after + i - 1 + rows) % rows + 1;
        for (int c : {ColDeviceEUI, ColDeviceName, ColDevAdd, ColMnemonic})
            if (m_grid.text(row, c).contains(wanted, Qt::CaseInsensitive))
                return row;
    }
    return 0;
}

void DeviceTable::copyRow(int row, RowClipboard& clip) const
{
    clip.clear();
    // Thirteen cells, Enable as Y or N followed by the twelve texts; Paste_Row checks this count
    // against kDataCols.
    clip.cells.append(m_grid.cell(row, ColEnable).checked ? kYes : kNo);
    clip.isCheck.append(true);
    for (int c = ColDeviceEUI; c < ColCount; ++c) {
        clip.cells.append(m_grid.text(row, c));
        clip.isCheck.append(false);
    }
}

void DeviceTable::pasteRow(int row, const RowClipboard& clip)
{
    m_grid.cell(row, ColEnable).checked = clip.cells.value(0) == kYes;
    for (int c = ColDeviceEUI; c < ColCount; ++c)
        m_grid.setText(row, c, clip.cells.value(c - ColEnable));
    // The pasted method decides which key cells are open, as choosing it does.
    applyMethodLock(row);
}

void DeviceTable::insertRow(int row)
{
    if (row < 1 || row >= kRows)
        return;
    m_grid.moveRowsDown(row);
    // The vacated row still holds moved-from cells, so it must be reset.
    resetRow(row, false);
}

void DeviceTable::deleteRow(int row)
{
    if (row < 1 || row >= kRows)
        return;
    m_grid.moveRowsUp(row);
    // moveRowsUp left a copy of the old last row here.
    resetRow(m_grid.lastRow(), true);
}
