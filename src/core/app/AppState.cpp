/*
 * Holds the run-wide state: one AppState built on first use by appState(), with folder fields
 * copied from a DataLocations and the project's file paths derived from Project_Path. Set_Files
 * must be called again after Project_Path changes, because the file fields are plain copies and do
 * not follow it.
 */
#include "core/app/AppState.h"
#include "core/common/ProjectLayout.h"

#include "core/common/Paths.h"

AppState& appState()
{
    // A function-local static: it is built on the first call, and every later call returns the
    // same object.
    static AppState state;
    return state;
}

void AppState::setProgramFolder(const QString& exePath) { setLocations(DataLocations::forProgramFolder(exePath)); }

void AppState::setLocations(const DataLocations& locations)
{
    Exe_Path = locations.programFolder();
    Master_Path = locations.masterFolder();
    Projects_Path = locations.projectsFolder();
    Language_Path = locations.languageFolder();
    Shared_Language_Path = locations.sharedLanguageFolder();
    Data_Path = locations.dataFolder();
    Config_Path = locations.configFolder();
}

QStringList AppState::languageFolders() const
{
    // Language_Path always comes first. The shared folder is added only when it is not empty, and
    // setLocations leaves it empty when DataLocations finds both folders are the same.
    QStringList folders{Language_Path};
    if (!Shared_Language_Path.isEmpty())
        folders << Shared_Language_Path;
    return folders;
}

void AppState::Set_Files()
{
    // File names reserved in every project folder for editors of other models;
    // this product never creates them.
    static const char* const reserved[] = {
        "ModbusM_SetAccess.xml",
        "ModbusTCPM_SetAccess.xml",
        "BACnet_Master_Access.xml",
        "BACnet_Slave.xml",
        "CAN_Rec_Frames.xml",
        "CAN_Send_Frames.xml",
        "SDO_Server_CANopen.xml",
        "SDO_Client_CANopen.xml",
        "PDO_CANopen.xml",
        "DNETM_Net.xml",
        "DNETM_DefOff.xml",
        "DMX_Default_Values.xml",
        "IEC_61850_Client.xml",
        "TLS_Known_Cert.xml",
        "IEC61850_Variables.xml",
        "J1939_Rec_Frames.xml",
        "J1939_Send_Frames.xml",
        "MQTT_Set_Topic.xml",
        "NMEA_Rec_Frames.xml",
        "NMEA_Send_Frames.xml",
        "OPC_UA_Client.xml",
        "OPC_UA_Server.xml",
        "SNMP_Manager.xml",
        "SNMP_Trap.xml",
        "EtherNetIP_Master_Rules.xml",
        "S7_Protocol.xml",
        "KNX_SetAccess.xml",
    };
    // No configuration open: no file paths, rather than names in the root folder.
    if (Project_Path.isEmpty()) {
        ParGen_File.clear();
        LoRaWAN_Gateway_File.clear();
        Reserved_Files.clear();
        return;
    }
    ParGen_File = ProjectLayout::parGenFile(Project_Path);
    LoRaWAN_Gateway_File = ProjectLayout::loRaWANGatewayFile(Project_Path);
    // Cleared before the loop so that calling again for another project replaces the list instead
    // of adding to it.
    Reserved_Files.clear();
    for (const char* name : reserved)
        Reserved_Files << joinPath(Project_Path, QString::fromLatin1(name));
}
