#include "terminal/emulation_factory.h"

#include "terminal/addressed_terminals.h"
#include "terminal/ansi_emulation.h"
#include "terminal/tty_emulation.h"
#include "terminal/vt52_emulation.h"
#include "terminal/vt52_relatives.h"

bool EmulationBuilt(int number) {
    const TEmulationInfo* info = FindEmulationInfo(number);
    return info &&
           (info->cls == TEmulationClass::Ansi || info->cls == TEmulationClass::Tty ||
            info->cls == TEmulationClass::Vt52 || info->cls == TEmulationClass::Heath ||
            info->cls == TEmulationClass::Ibm3101 || info->cls == TEmulationClass::Adds ||
            info->cls == TEmulationClass::Adm3a || info->cls == TEmulationClass::Hazeltine1500 ||
            info->cls == TEmulationClass::DataGeneral);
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
    else if (info->cls == TEmulationClass::Heath)
        emulation = std::make_unique<THeathEmulation>(view);
    else if (info->cls == TEmulationClass::Ibm3101)
        emulation = std::make_unique<TIBM3101Emulation>(view);
    else if (info->cls == TEmulationClass::Adds)
        emulation = std::make_unique<TAddsEmulation>(view);
    else if (info->cls == TEmulationClass::Adm3a)
        emulation = std::make_unique<TADM3AEmulation>(view);
    else if (info->cls == TEmulationClass::Hazeltine1500)
        emulation = std::make_unique<TH1500Emulation>(view);
    else if (info->cls == TEmulationClass::DataGeneral)
        emulation = std::make_unique<TDGEmulation>(view, info->model);
    else
        result = TCreateEmulationStatus::NotBuilt;
    if (status)
        *status = result;
    return emulation;
}
