#pragma once

// Network-server connection the gateway uses when the project names none.
// The configurator proposes these and the image builder falls back on them,
// so both must read them from here.
inline constexpr const char* kDefaultNetworkServerHost = "eu1.cloud.thethings.network";
inline constexpr const char* kDefaultNetworkServerPortUp = "1780";
inline constexpr const char* kDefaultNetworkServerPortDown = "1780";
inline constexpr const char* kDefaultKeepAliveInterval = "10";
