#include "terminal/emulation_factory.h"

#include "terminal/ansi_emulation.h"
#include "terminal/tty_emulation.h"
#include "terminal/tvi_emulation.h"
#include "terminal/vt52_emulation.h"

bool EmulationBuilt(int number) {
    const TEmulationInfo* info = FindEmulationInfo(number);
    return info && (info->cls == TEmulationClass::Ansi || info->cls == TEmulationClass::Tty ||
                    info->cls == TEmulationClass::Vt52 || info->cls == TEmulationClass::Tvi ||
                    info->cls == TEmulationClass::Wyse);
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
    else if (info->cls == TEmulationClass::Tvi)
        emulation = std::make_unique<TTVIEmulation>(view, info->model);
    else if (info->cls == TEmulationClass::Wyse)
        emulation = std::make_unique<TWyseEmulation>(view, info->model);
    else
        result = TCreateEmulationStatus::NotBuilt;
    if (status)
        *status = result;
    return emulation;
}
