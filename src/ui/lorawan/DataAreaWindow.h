#pragma once

#include "core/map/DataAreaMap.h"
#include "ui/common/Translatable.h"

#include <QDialog>

class DataAreaGrid;
class QLabel;

// The data-area map of the LoRaWAN editor: one cell per byte of the gateway's
// data area, coloured by who writes and reads it. A click on a byte asks the
// editor to select the rule behind it. Shown beside the editor, not modal.
class DataAreaWindow : public QDialog, public Translatable {
    Q_OBJECT
public:
    explicit DataAreaWindow(QWidget* parent = nullptr);

    void Set_Lang() override;
    void setMap(DataAreaMap map);
    const DataAreaMap& map() const { return m_map; }
    DataAreaGrid* grid() const { return m_grid; }

    QString byteToolTip(int byte) const;
    // The rule a click on `byte` selects: the first writer, else the first
    // reader, else the first disabled rule there; -1 for a free byte.
    int ruleOfByte(int byte) const;

    static const QColor kWritten;
    static const QColor kRead;
    static const QColor kBoth;
    static const QColor kOverlap;
    static const QColor kDiagnostic;
    static const QColor kDisabled;
    static const QColor kFree;
    QColor colourOf(int byte) const;

signals:
    void ruleChosen(int device, bool uplink, int rule);

private:
    void onByteClicked(int byte);
    void updateLegend();

    DataAreaMap m_map;
    DataAreaGrid* m_grid = nullptr;
    QLabel* L_Written = nullptr;
    QLabel* L_Read = nullptr;
    QLabel* L_Both = nullptr;
    QLabel* L_Overlap = nullptr;
    QLabel* L_Diagnostic = nullptr;
};
