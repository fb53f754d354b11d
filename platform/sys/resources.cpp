#include "platform/sys/resources.h"

#include <algorithm>
#include <cstring>

namespace {

const TResourceModule* gModule = nullptr;

const TResourceModule* Pick(const TResourceModule* module) {
    return module ? module : gModule;
}

// Every kind is sorted by id: a binary search finds the entry.
template <typename T> const T* FindById(const T* items, size_t count, uint16_t id) {
    if (!items)
        return nullptr;
    const T* end = items + count;
    const T* it = std::lower_bound(items, end, id, [](const T& e, uint16_t v) { return e.id < v; });
    return (it != end && it->id == id) ? it : nullptr;
}

} // namespace

void SetResourceModule(const TResourceModule* module) {
    gModule = module;
}
const TResourceModule* CurrentResourceModule() {
    return gModule;
}

const char* FindResString(uint16_t id, const TResourceModule* module) {
    const TResourceModule* m = Pick(module);
    if (!m)
        return nullptr;
    const TResString* s = FindById(m->strings, m->stringCount, id);
    return s ? s->text : nullptr;
}

const TResMenu* FindResMenu(uint16_t id, const TResourceModule* module) {
    const TResourceModule* m = Pick(module);
    return m ? FindById(m->menus, m->menuCount, id) : nullptr;
}

const TResDialog* FindResDialog(uint16_t id, const TResourceModule* module) {
    const TResourceModule* m = Pick(module);
    return m ? FindById(m->dialogs, m->dialogCount, id) : nullptr;
}

const TResAccelTable* FindResAccelerators(uint16_t id, const TResourceModule* module) {
    const TResourceModule* m = Pick(module);
    return m ? FindById(m->accelerators, m->acceleratorCount, id) : nullptr;
}

const TResImage* FindResBitmap(uint16_t id, const TResourceModule* module) {
    const TResourceModule* m = Pick(module);
    return m ? FindById(m->bitmaps, m->bitmapCount, id) : nullptr;
}

const TResImage* FindResIcon(uint16_t id, const TResourceModule* module) {
    const TResourceModule* m = Pick(module);
    return m ? FindById(m->icons, m->iconCount, id) : nullptr;
}

int LoadString(uint16_t id, char* buf, int size, const TResourceModule* module) {
    if (!buf || size <= 0)
        return 0;
    const char* text = FindResString(id, module);
    if (!text) {
        buf[0] = '\0';
        return 0;
    }
    size_t n = std::min(std::strlen(text), size_t(size - 1));
    std::memcpy(buf, text, n);
    buf[n] = '\0';
    return int(n);
}
