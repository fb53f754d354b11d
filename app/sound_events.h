// Sound events: a wave file for each of 22 named events, kept in section Sounds of
// zvwin.ini (the key is the event's name, string 300 + N); an event without a file is silent.
#pragma once
#include <cstdint>
#include <string>

inline constexpr int kSoundEventCount = 22;
inline constexpr int kSoundStartup = 12;
inline constexpr int kSoundShutdown = 13;
// The flag every caller passes: play without waiting.
inline constexpr uint16_t SND_ASYNC = 0x0001;

// Reads the names and the files of all events, once per run (later calls do nothing).
void LoadSoundNames();
// Plays the wave file of event n (0 to 21) without waiting; 1 when it plays, 0 when n is
// out of range, the event has no file or the sound cannot be played (never reported).
int PlaySoundEvent(int n, uint16_t flags);
// Writes every event's file to the Sounds section; an event without a file loses its key.
// False when the INI file cannot be written.
bool SaveSoundNames();

// The name of event n (its INI key); "" out of range.
const std::string& SoundEventKey(int n);
// The wave file of event n; "" when it has none.
const std::string& SoundEventFile(int n);
void SetSoundEventFile(int n, const std::string& file);
// The Sounds dialog's line of event n: the key, a tab, the file name without its folder
// or "<none>".
std::string SoundEventLine(int n);
// Forgets the loaded tables so that the next use reads the INI file again (tests).
void ResetSoundNames();
