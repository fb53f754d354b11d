// Calls of functions that shared libraries export, by library and function name, with an
// argument list that is only known at run time (a script's DECLARE ... LIB). Libraries stay
// loaded until the set is destroyed.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TSharedLibraries {
public:
    // One argument: an integer of 1, 2 or 4 bytes, a float, or a pointer.
    struct TArgument {
        enum EKind : uint8_t { kInt8, kInt16, kInt32, kFloat, kPointer } kind = kInt32;
        int32_t value = 0;
        float real = 0.0f;
        void* pointer = nullptr;
    };

    TSharedLibraries() = default;
    ~TSharedLibraries();
    TSharedLibraries(const TSharedLibraries&) = delete;
    TSharedLibraries& operator=(const TSharedLibraries&) = delete;

    // The library's handle, loading it the first time; null when it cannot be loaded.
    void* Library(const std::string& name);
    // The exported function of a loaded library; null when there is none of that name.
    void* Function(const std::string& library, const std::string& function);
    // Calls the function with the arguments (C calling convention of the platform); the
    // whole register-wide result, so that a returned pointer survives, or for a function
    // returning a float its bits in the low 32. False when the argument list cannot be
    // described.
    static bool Call(void* function, const std::vector<TArgument>& arguments, uint64_t& result,
                     bool floatResult = false);
    // The loader's text of the last failure.
    const std::string& LastError() const { return error_; }

private:
    std::map<std::string, void*> libraries_;
    std::map<std::string, void*> functions_;
    std::string error_;
};
