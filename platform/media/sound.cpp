#include "platform/media/sound.h"

#include <canberra.h>

namespace {

// One context for the whole run, opened on first use; a failed open is tried again on the
// next sound, so a sound service started later is found.
class TSoundContext {
public:
    ~TSoundContext() {
        if (ctx_)
            ca_context_destroy(ctx_);
    }
    ca_context* Get() {
        if (open_)
            return ctx_;
        if (!ctx_ && ca_context_create(&ctx_) != CA_SUCCESS) {
            ctx_ = nullptr;
            return nullptr;
        }
        ca_context_change_props(ctx_, CA_PROP_APPLICATION_NAME, "ZevlinPro", nullptr);
        if (ca_context_open(ctx_) != CA_SUCCESS)
            return nullptr;
        open_ = true;
        return ctx_;
    }

private:
    ca_context* ctx_ = nullptr;
    bool open_ = false;
};

TSoundContext gContext;
uint32_t gNextId = 1;
TWaveFileObserver gWaveFileObserver;

} // namespace

bool PlayWaveFileAsync(const std::string& path) {
    if (gWaveFileObserver)
        gWaveFileObserver(path);
    if (path.empty())
        return false;
    ca_context* ctx = gContext.Get();
    if (!ctx)
        return false;
    return ca_context_play(ctx, gNextId++, CA_PROP_MEDIA_FILENAME, path.c_str(),
                           CA_PROP_CANBERRA_CACHE_CONTROL, "never", nullptr) == CA_SUCCESS;
}

void ObserveWaveFiles(TWaveFileObserver observer) {
    gWaveFileObserver = std::move(observer);
}
