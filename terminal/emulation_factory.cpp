#include "terminal/emulation_factory.h"

#include "terminal/ansi_emulation.h"
#include "terminal/avatar_emulation.h"
#include "terminal/debug_emulation.h"
#include "terminal/tty_emulation.h"
#include "terminal/vidtex_emulation.h"
#include "terminal/vt52_emulation.h"
#include "terminal/vt_emulation.h"

bool EmulationBuilt(int number) {
    const TEmulationInfo* info = FindEmulationInfo(number);
    return info && (info->cls == TEmulationClass::Ansi || info->cls == TEmulationClass::Tty ||
                    info->cls == TEmulationClass::Vt52 || info->cls == TEmulationClass::Avatar ||
                    info->cls == TEmulationClass::Debug || info->cls == TEmulationClass::Vidtex ||
                    info->cls == TEmulationClass::Vt);
}

std::unique_ptr<TEmulation> CreateEmulation(TEmulationView* view, int number,
                                            TCreateEmulationStatus* status) {
    const TEmulationInfo* info = FindEmulationInfo(number);
    TCreateEmulationStatus result = TCreateEmulationStatus::Created;
    std::unique_ptr<TEmulation> emulation;
    if (!info)
        result = TCreateEmulationStatus::OutOfRange;
    else if (info->cls == TEmulationClass::Ansi)
        emulation = std::make_unique<TAnsiEmulation>(view);
    else if (info->cls == TEmulationClass::Tty)
        emulation = std::make_unique<TTTYEmulation>(view);
    else if (info->cls == TEmulationClass::Vt52)
        emulation = std::make_unique<TVT52Emulation>(view);
    else if (info->cls == TEmulationClass::Avatar)
        emulation = std::make_unique<TAvatarEmulation>(view);
    else if (info->cls == TEmulationClass::Debug)
        emulation = std::make_unique<TDebugEmulation>(view, info->model);
    else if (info->cls == TEmulationClass::Vidtex)
        emulation = std::make_unique<TVidtexEmulation>(view);
    else if (info->cls == TEmulationClass::Vt)
        emulation = std::make_unique<TVTEmulation>(view, info->model);
    else
        result = TCreateEmulationStatus::NotBuilt;
    if (status)
        *status = result;
    return emulation;
}
