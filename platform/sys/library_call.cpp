#include "platform/sys/library_call.h"

#include <cstring>
#include <dlfcn.h>
#include <ffi.h>

TSharedLibraries::~TSharedLibraries() {
    for (auto& [name, handle] : libraries_)
        dlclose(handle);
}

void* TSharedLibraries::Library(const std::string& name) {
    if (auto it = libraries_.find(name); it != libraries_.end())
        return it->second;
    void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        error_ = why ? why : "cannot load " + name;
        return nullptr;
    }
    libraries_.emplace(name, handle);
    return handle;
}

void* TSharedLibraries::Function(const std::string& library, const std::string& function) {
    const std::string key = library + "." + function;
    if (auto it = functions_.find(key); it != functions_.end())
        return it->second;
    void* handle = Library(library);
    if (!handle)
        return nullptr;
    dlerror();
    void* address = dlsym(handle, function.c_str());
    if (!address) {
        const char* why = dlerror();
        error_ = why ? why : function + " not found in " + library;
        return nullptr;
    }
    functions_.emplace(key, address);
    return address;
}

bool TSharedLibraries::Call(void* function, const std::vector<TArgument>& arguments,
                            uint64_t& result, bool floatResult) {
    const size_t n = arguments.size();
    std::vector<ffi_type*> types(n);
    std::vector<void*> values(n);
    // libffi widens small integer arguments itself; each value needs storage of its type.
    std::vector<int8_t> bytes(n);
    std::vector<int16_t> words(n);
    std::vector<int32_t> longs(n);
    std::vector<float> reals(n);
    std::vector<void*> pointers(n);
    for (size_t i = 0; i < n; ++i) {
        const TArgument& a = arguments[i];
        switch (a.kind) {
        case TArgument::kInt8:
            bytes[i] = int8_t(a.value);
            types[i] = &ffi_type_sint8;
            values[i] = &bytes[i];
            break;
        case TArgument::kInt16:
            words[i] = int16_t(a.value);
            types[i] = &ffi_type_sint16;
            values[i] = &words[i];
            break;
        case TArgument::kInt32:
            longs[i] = a.value;
            types[i] = &ffi_type_sint32;
            values[i] = &longs[i];
            break;
        case TArgument::kFloat:
            reals[i] = a.real;
            types[i] = &ffi_type_float;
            values[i] = &reals[i];
            break;
        case TArgument::kPointer:
            pointers[i] = a.pointer;
            types[i] = &ffi_type_pointer;
            values[i] = &pointers[i];
            break;
        }
    }
    ffi_cif cif;
    if (ffi_prep_cif(&cif, FFI_DEFAULT_ABI, unsigned(n),
                     floatResult ? &ffi_type_float : &ffi_type_pointer,
                     n ? types.data() : nullptr) != FFI_OK)
        return false;
    if (floatResult) {
        // The float lands at the start of the storage; a full register's room is given.
        uint64_t out = 0;
        ffi_call(&cif, FFI_FN(function), &out, n ? values.data() : nullptr);
        uint32_t bits = 0;
        std::memcpy(&bits, &out, sizeof bits);
        result = bits;
        return true;
    }
    void* out = nullptr;
    ffi_call(&cif, FFI_FN(function), &out, n ? values.data() : nullptr);
    result = uint64_t(reinterpret_cast<uintptr_t>(out));
    return true;
}
