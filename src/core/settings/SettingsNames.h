#pragma once

// Element names of the settings file: groups under the root, each holding leaves.
namespace settingsxml {

using Name = const char*;

// Written as the root; a reader takes whatever element comes first.
inline constexpr Name Root = "Conf_Settings";

inline constexpr Name LastProject = "lastproj";
inline constexpr Name ProjectName = "projectname";
inline constexpr Name LastIpAddress = "lastipadd";
inline constexpr Name IpAddress = "ipaddress";
inline constexpr Name LastLanguage = "lastlang";
inline constexpr Name Language = "language";

// The group of the four flags.
inline constexpr Name Internet = "lastinternet";
inline constexpr Name Enable_Internet = "enable_internet";
inline constexpr Name Enable_Update = "enable_update";
inline constexpr Name Enable_Jump_Field_Tables = "enable_jump_field_tables";
inline constexpr Name Double_Click_Auto_Size = "Double_Click_Auto_Size";

// The sizes of the resizable windows: one leaf per window, named after it, "WIDTHxHEIGHT".
inline constexpr Name WindowSizes = "windowsizes";

// The folder of the last device or rules file, written only once there is one.
inline constexpr Name LastDeviceFolder = "lastdevicefolder";
inline constexpr Name Folder = "folder";

} // namespace settingsxml
