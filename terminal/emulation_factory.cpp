/*
 * Turns an emulation number into a new emulation object. The table row found for the number gives
 * a class, which picks the constructor, and a model, which tells apart the terminals that share a
 * class. The RIPscrip class is made through an installed function pointer instead, so what can be
 * built depends on whether that maker is set. Testing a number and creating it go through the same
 * switch, so the two answers agree.
 */
#include "terminal/emulation_factory.h"

#include "terminal/addressed_terminals.h"
#include "terminal/ansi_emulation.h"
#include "terminal/avatar_emulation.h"
#include "terminal/debug_emulation.h"
#include "terminal/tty_emulation.h"
#include "terminal/tvi_emulation.h"
#include "terminal/vidtex_emulation.h"
#include "terminal/vt52_emulation.h"
#include "terminal/vt52_relatives.h"
#include "terminal/vt_emulation.h"

namespace {

// There is no lock around this pointer, so install the maker before other threads create
// emulations.
TEmulationMaker ripMaker = nullptr;

// The emulation of the class and model; nullptr for a class this build does not have.
std::unique_ptr<TEmulation> Make(TEmulationView* view, const TEmulationInfo& info) {
    // The row's class decides, not the terminal's name: number 17, TVI 922, has class Vt and model
    // 220, so it becomes a TVTEmulation.
    switch (info.cls) {
    case TEmulationClass::Adds:
        return std::make_unique<TAddsEmulation>(view);
    case TEmulationClass::Adm3a:
        return std::make_unique<TADM3AEmulation>(view);
    case TEmulationClass::Ansi:
        return std::make_unique<TAnsiEmulation>(view);
    case TEmulationClass::Avatar:
        return std::make_unique<TAvatarEmulation>(view);
    case TEmulationClass::Debug:
        return std::make_unique<TDebugEmulation>(view, info.model);
    case TEmulationClass::DataGeneral:
        return std::make_unique<TDGEmulation>(view, info.model);
    case TEmulationClass::Hazeltine1500:
        return std::make_unique<TH1500Emulation>(view);
    case TEmulationClass::Heath:
        return std::make_unique<THeathEmulation>(view);
    case TEmulationClass::Ibm3101:
        return std::make_unique<TIBM3101Emulation>(view);
    case TEmulationClass::Tty:
        return std::make_unique<TTTYEmulation>(view);
    case TEmulationClass::Tvi:
        return std::make_unique<TTVIEmulation>(view, info.model);
    case TEmulationClass::Vidtex:
        return std::make_unique<TVidtexEmulation>(view);
    case TEmulationClass::Vt52:
        return std::make_unique<TVT52Emulation>(view);
    case TEmulationClass::Vt:
        return std::make_unique<TVTEmulation>(view, info.model);
    case TEmulationClass::Wyse:
        return std::make_unique<TWyseEmulation>(view, info.model);
    case TEmulationClass::Rip:
        if (ripMaker)
            return ripMaker(view);
        break;
    }
    return nullptr;
}

} // namespace

void SetEmulationMaker(TEmulationClass cls, TEmulationMaker maker) {
    if (cls == TEmulationClass::Rip)
        ripMaker = maker;
}

// Builds a complete emulation and destroys it at once, so constructors and the installed maker
// also run with a null view.
bool EmulationBuilt(int number) {
    const TEmulationInfo* info = FindEmulationInfo(number);
    return info && Make(nullptr, *info) != nullptr;
}

std::unique_ptr<TEmulation> CreateEmulation(TEmulationView* view, int number,
                                            TCreateEmulationStatus* status) {
    const TEmulationInfo* info = FindEmulationInfo(number);
    std::unique_ptr<TEmulation> emulation = info ? Make(view, *info) : nullptr;
    // The lookup is tested first because both failures leave emulation null: 34 gives OutOfRange,
    // 12 without a maker gives NotBuilt.
    if (status)
        *status = !info       ? TCreateEmulationStatus::OutOfRange
                  : emulation ? TCreateEmulationStatus::Created
                              : TCreateEmulationStatus::NotBuilt;
    return emulation;
}
