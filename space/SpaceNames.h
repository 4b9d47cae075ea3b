#pragma once

// Display names of the space-table key fields, index = stored value.
inline constexpr const char* kSpacePlanetNames[24] = {
  "Moon",      "Mercury", "Venus",    "Earth",    "Mars",       "Jupiter",    "Saturn",    "Uranus",
  "Neptune",   "Pluto",   "MeanNode", "TrueNode", "MeanLilith", "TrueLilith", "NatLilith", "Priapus",
  "Ascendant", "Ceres",   "Pallas",   "Juno",     "Vesta",      "Chiron",     "Pholus",    "EMB"};

inline constexpr const char* kSpaceModulatorNames[17] = {
  "0°Ari",   "Moon",  "Mercury",  "Venus",    "Sun",        "Mars",       "Jupiter",   "Saturn", "Uranus",
  "Neptune", "Pluto", "MeanNode", "TrueNode", "MeanLilith", "TrueLilith", "NatLilith", "Priapus"};

inline constexpr const char* kSpaceCurveNames[6] = {"Longitude", "Latitude",    "Distance",
                                                    "Speed",     "Declination", "Magnitude"};

inline constexpr int kSpacePlanetCount = 24;
inline constexpr int kSpaceModulatorCount = 17;
inline constexpr int kSpaceCurveCount = 6;

// Planet index of the Ascendant: it has no curve of its own and a bounded latitude.
inline constexpr int kSpaceAscendant = 16;
// Curve index of Latitude, the only curve that loads arrays 3 and 4.
inline constexpr int kSpaceCurveLatitude = 1;
// modBody value meaning "no modulator body".
inline constexpr int kSpaceNoModBody = 255;

namespace spacetables
{

// Modulator folders of the nested-folder wave bank scheme, index = modulator law.
inline constexpr const char* kDirs[17] = {
  "Mod-None",     "Mod-Moon",       "Mod-Mercury",    "Mod-Venus",     "Mod-Sun",    "Mod-Mars",
  "Mod-Jupiter",  "Mod-Saturn",     "Mod-Uranus",     "Mod-Neptune",   "Mod-Pluto",  "Mod-MeanNode",
  "Mod-TrueNode", "Mod-MeanLilith", "Mod-TrueLilith", "Mod-NatLilith", "Mod-Priapus"};

} // namespace spacetables
