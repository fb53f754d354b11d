/*
 * Keeps two parallel tables indexed by event number, the INI keys and the wave files, and plays,
 * edits and saves from them. The accessors, the player and the writer first call LoadSoundNames,
 * so the INI file is read on first use and callers need no set-up call. Changes stay in memory
 * until SaveSoundNames writes them; ResetSoundNames drops them.
 */
#include "app/sound_events.h"

#include <array>

#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/media/sound.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"

namespace {

constexpr uint16_t kStrFirstEvent = 300;
constexpr uint16_t kStrNone = 902;
constexpr const char* kSection = "Sounds";

bool gLoaded = false;
std::array<std::string, kSoundEventCount> gKeys;
std::array<std::string, kSoundEventCount> gFiles;
// Gives the functions that return a reference something that outlives the call when the number is
// out of range.
const std::string kEmpty;

std::string IniPath() {
    return hostfs::JoinPath(StartDir(), "zvwin.ini");
}

bool InRange(int n) {
    return n >= 0 && n < kSoundEventCount;
}

} // namespace

void LoadSoundNames() {
    if (gLoaded)
        return;
    gLoaded = true;
    const std::string ini = IniPath();
    for (int n = 0; n < kSoundEventCount; ++n) {
        gKeys[n] = LoadResString(uint16_t(kStrFirstEvent + n));
        // Read whole: a cut path would name another file.
        gFiles[n] = ReadProfileString(ini, kSection, gKeys[n]);
    }
}

void ResetSoundNames() {
    gLoaded = false;
    gKeys.fill({});
    gFiles.fill({});
}

int PlaySoundEvent(int n, uint16_t) {
    LoadSoundNames();
    if (!InRange(n) || gFiles[n].empty())
        return 0;
    // Every sound is played without waiting, whatever the caller asks.
    return PlayWaveFileAsync(gFiles[n]) ? 1 : 0;
}

bool SaveSoundNames() {
    LoadSoundNames();
    const std::string ini = IniPath();
    bool ok = true;
    // The write stands left of && so that it runs even after an earlier one has failed. A null
    // value makes the call delete the key, which is how a cleared event leaves the section.
    for (int n = 0; n < kSoundEventCount; ++n)
        ok = WritePrivateProfileString(kSection, gKeys[n].c_str(),
                                       gFiles[n].empty() ? nullptr : gFiles[n].c_str(),
                                       ini.c_str()) &&
             ok;
    return ok;
}

const std::string& SoundEventKey(int n) {
    LoadSoundNames();
    return InRange(n) ? gKeys[n] : kEmpty;
}

const std::string& SoundEventFile(int n) {
    LoadSoundNames();
    return InRange(n) ? gFiles[n] : kEmpty;
}

void SetSoundEventFile(int n, const std::string& file) {
    LoadSoundNames();
    if (InRange(n))
        gFiles[n] = file;
}

std::string SoundEventLine(int n) {
    LoadSoundNames();
    if (!InRange(n))
        return {};
    const std::string name = hostfs::FileNamePart(gFiles[n]);
    return gKeys[n] + "\t" + (gFiles[n].empty() ? std::string(LoadResString(kStrNone)) : name);
}
