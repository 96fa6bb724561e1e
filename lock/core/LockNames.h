#pragma once

#include <array>
#include <string_view>

namespace vamsu::lock::names {

// The shields: the session's and routines' own store, seven stores of older
// versions that are cleared whenever the shield is set, and the store of a
// lock followed from another device.
inline constexpr std::string_view storeName = "vamsu.zuvezi";
inline constexpr std::array<std::string_view, 7> oldStoreNames{
    "vamsu.zuvezi.1", "vamsu.zuvezi.2", "vamsu.zuvezi.3", "vamsu.zuvezi.4",
    "vamsu.zuvezi.5", "vamsu.zuvezi.6", "vamsu.zuvezi.7"};
inline constexpr std::string_view followStoreName = "vamsu.volg";

// The activities the engine arms: a session's blocks are the prefix and the
// block number.
inline constexpr std::string_view blockPrefix = "vamsu.blok.";
inline constexpr std::string_view capName = "vamsu.grens";
inline constexpr std::string_view legacyMidnightName = "vamsu.middernacht";
inline constexpr std::string_view endName = "vamsu.einde";
inline constexpr std::string_view breakName = "vamsu.pauze";
inline constexpr std::string_view followName = "volg.slot";
// The pending notification that a block begins.
inline constexpr std::string_view blockNotice = "vamsu.blok";

// Never an app extension on this platform: the routines' activities are
// always the app's to keep in line.
inline constexpr bool inExtension = false;

}  // namespace vamsu::lock::names
