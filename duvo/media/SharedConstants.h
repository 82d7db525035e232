#pragma once
// Constants every part of the game shares: the screen area, the resource
// type names and the keys of a player's sound settings.

#include "duvo/core/xRect.h"

inline constexpr xRect crectDefaultBounds{0, 0, 640, 480};

inline constexpr const char* cResTypeFile = "File";
inline constexpr const char* cResTypeSrfFile = "SrfFile";
inline constexpr const char* cResTypeAnimation = "off4";
inline constexpr const char* cResTypeSound = "Mn01";
inline constexpr const char* cResTypeAdSound = "snd ";
inline constexpr const char* cResTypexFilterList = "Text";
inline constexpr const char* cResTypeVersion = "Ver ";

// Keys of the client INI; the section is cSettingsSectionPrefix + nickname.
inline constexpr const char* cKeyHostVoice = "HostVoice";
inline constexpr const char* cKeyBackgroundMusic = "BackgroundMusic";
inline constexpr const char* cKeySoundEffects = "SoundEffects";
inline constexpr const char* cKeyVolume = "Volume";
inline constexpr const char* cSettingsSectionPrefix = "Settings for ";
