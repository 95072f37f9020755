/*
 * Names every element of the update job file, so that buildUpdateJob and the updater spell them
 * alike. There is the root with its header elements, a Protections list, and Operations holding
 * one Operation per file written.
 */
#pragma once

// Element names of the job file, shared by the program that writes it and the
// updater that reads it.
namespace jobxml {

using Name = const char*;

// The root element; every other name here is written below it.
inline constexpr Name Root = "Ethernet_Update";
inline constexpr Name Version = "Version";
inline constexpr Name Title = "Title";
inline constexpr Name IP_Address_Dev = "IP_Address_Dev";
// Written with fixed values. The boot ports match each operation's Ope_Port and Ope_Port_Sec.
inline constexpr Name Application_Port = "Application_Port";
inline constexpr Name Boot_Port = "Boot_Port";
inline constexpr Name Boot_Port_Sec = "Boot_Port_Sec";
inline constexpr Name Address_Protection = "Address_Protection";
// Protections holds the Protection elements; buildUpdateJob writes one, carrying the product's
// protection code.
inline constexpr Name Protections = "Protections";
inline constexpr Name Protection = "Protection";
inline constexpr Name Operations = "Operations";
// One Operation per file, with the Ope_ names below as its children.
inline constexpr Name Operation = "Operation";

// The one format version there is.
inline constexpr Name kFormatVersion = "1000";

// The elements of an operation, in the order they are written.
inline constexpr Name Ope_Protection_Enabled = "Ope_Protection_Enabled";
inline constexpr Name Ope_GoToBoot_Before = "Ope_GoToBoot_Before";
inline constexpr Name Ope_GoToApp_Before = "Ope_GoToApp_Before";
inline constexpr Name Ope_IP_Address = "Ope_IP_Address";
inline constexpr Name Ope_Port = "Ope_Port";
inline constexpr Name Ope_Port_Sec = "Ope_Port_Sec";
inline constexpr Name Ope_Erase_Memory = "Ope_Erase_Memory";
inline constexpr Name Ope_FileName = "Ope_FileName";
inline constexpr Name Ope_Start_Address = "Ope_Start_Address";
inline constexpr Name Ope_Memory_Type = "Ope_Memory_Type";
inline constexpr Name Ope_Bank_Type = "Ope_Bank_Type";
inline constexpr Name Ope_Read_Back = "Ope_Read_Back";
inline constexpr Name Ope_Write_CSS = "Ope_Write_CSS";
inline constexpr Name Ope_Address_CSS = "Ope_Address_CSS";
inline constexpr Name Ope_Command_CSS = "Ope_Command_CSS";
inline constexpr Name Ope_Write_Internal_Data = "Ope_Write_Internal_Data";
inline constexpr Name Ope_WID_Address = "Ope_WID_Address";
inline constexpr Name Ope_WID_Command = "Ope_WID_Command";
inline constexpr Name Ope_WID_Data = "Ope_WID_Data";
inline constexpr Name Ope_GoToApp_After = "Ope_GoToApp_After";

// The required order of an operation's children. The static_assert in UpdateJob.cpp compares its
// table with this array pointer by pointer. Each entry there must therefore be one of these
// constants, not an equal literal, and the two must change together.
inline constexpr Name kOperationElements[] = {
    Ope_Protection_Enabled,
    Ope_GoToBoot_Before,
    Ope_GoToApp_Before,
    Ope_IP_Address,
    Ope_Port,
    Ope_Port_Sec,
    Ope_Erase_Memory,
    Ope_FileName,
    Ope_Start_Address,
    Ope_Memory_Type,
    Ope_Bank_Type,
    Ope_Read_Back,
    Ope_Write_CSS,
    Ope_Address_CSS,
    Ope_Command_CSS,
    Ope_Write_Internal_Data,
    Ope_WID_Address,
    Ope_WID_Command,
    Ope_WID_Data,
    Ope_GoToApp_After,
};

} // namespace jobxml
