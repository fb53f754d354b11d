// Calls of outside library functions (DECLARE ... LIB) and the opcodes that prepare their
// arguments. A script never hands a library a pointer of its own making: ABSADDR and
// STRTOCSTR push handles, typed apart from integers, that only the next library call turns
// into addresses inside the variable segment or into texts kept alive until it returns.
#include <algorithm>
#include <cstring>

#include "script/runtime/script_executor.h"

using namespace scriptimage;

bool LibraryListed(std::string_view list, std::string_view library) {
    constexpr std::string_view separators = ",; \t";
    for (size_t i = list.find_first_not_of(separators); i != std::string_view::npos;) {
        const size_t end = std::min(list.find_first_of(separators, i), list.size());
        if (!library.empty() && list.substr(i, end - i) == library)
            return true;
        i = list.find_first_not_of(separators, end);
    }
    return false;
}

void TScriptExecutor::PushLibraryHandle(int32_t offset, std::string text, bool isText) {
    if (depth_ >= kValueStackCells)
        Violation("value stack overflow", depth_);
    // A slot no handle on the stack refers to; one is always free below a full stack.
    size_t slot = 0;
    for (; slot < libraryHandles_.size(); ++slot) {
        bool referenced = false;
        for (int i = 0; i < depth_; ++i)
            referenced |= stack_[size_t(i)].type == 'H' && stack_[size_t(i)].value == int32_t(slot);
        if (!referenced)
            break;
    }
    libraryHandles_[slot] = {true, isText, offset, std::move(text)};
    stack_[size_t(depth_++)] = {'H', int32_t(slot)};
}

void TScriptExecutor::OpAbsAddr() {
    const int32_t offset = PopValue();
    CheckSpan(offset, 0);
    PushLibraryHandle(offset, {}, false);
}

void TScriptExecutor::OpStrToCStr() {
    const TStringRef s = PopString();
    PushLibraryHandle(0, s.Text(), true);
}

void TScriptExecutor::OpCStrToStr() {
    PopValue();
    // Only the text the library call just returned, and no more of it than a string holds.
    const char* text = libraryResultPc_ == opPc_
                           ? reinterpret_cast<const char*>(uintptr_t(libraryResult_))
                           : nullptr;
    PushNewString(text ? std::string_view(text, strnlen(text, kMaxString)) : std::string_view());
}

void* TScriptExecutor::ResolveLibraryHandle(int32_t index, int32_t size) {
    if (size != 4 || index < 0 || size_t(index) >= libraryHandles_.size() ||
        !libraryHandles_[size_t(index)].used)
        Violation("library argument address", index);
    TLibraryHandle& h = libraryHandles_[size_t(index)];
    return h.isText ? static_cast<void*>(h.text.data())
                    : segment_.data() + kReservedBytes + h.offset;
}

void TScriptExecutor::OpCallLib() {
    const std::string function = PopString().Text();
    const std::string library = PopString().Text();
    int32_t count = PopValue();
    const int32_t total = PopValue();
    const bool realResult = count >= kLibraryRealResult;
    if (realResult)
        count -= kLibraryRealResult;
    if (count < 0 || count > depth_ / 2)
        Violation("library argument count", count);
    std::vector<TSharedLibraries::TArgument> arguments(static_cast<size_t>(count));
    std::vector<int32_t> handles;
    int32_t bytes = 0;
    // The last argument is on top.
    for (int32_t i = count - 1; i >= 0; --i) {
        const int32_t size = PopValue();
        if (depth_ <= 0)
            Violation("value stack underflow", 0);
        const bool handle = stack_[size_t(depth_ - 1)].type == 'H';
        const int32_t value = PopValue();
        TSharedLibraries::TArgument& a = arguments[size_t(i)];
        if (handle) {
            a.kind = TSharedLibraries::TArgument::kPointer;
            a.pointer = ResolveLibraryHandle(value, size);
            handles.push_back(value);
        } else if (size == kLibraryRealArgument) {
            a.kind = TSharedLibraries::TArgument::kFloat;
            std::memcpy(&a.real, &value, sizeof a.real);
        } else if (size == 1 || size == 2 || size == 4) {
            a.kind = size == 1   ? TSharedLibraries::TArgument::kInt8
                     : size == 2 ? TSharedLibraries::TArgument::kInt16
                                 : TSharedLibraries::TArgument::kInt32;
            a.value = value;
        } else {
            Violation("library argument size", size);
        }
        bytes += size == kLibraryRealArgument ? 4 : size;
    }
    if (bytes != total)
        Violation("library argument bytes", total);
    if (!host_.LibraryAllowed(library))
        Refuse(kErrLibraryNotFound, "the library \"" + library +
                                        "\" may not be called: it is not listed in zvwin.ini "
                                        "[Scripts] AllowedLibraries");
    if (!libraries_)
        libraries_ = std::make_unique<TSharedLibraries>();
    if (!libraries_->Library(library))
        RaiseScriptError(kErrLibraryNotFound);
    void* address = libraries_->Function(library, function);
    if (!address)
        RaiseScriptError(kErrFunctionNotFound);
    uint64_t result = 0;
    if (!TSharedLibraries::Call(address, arguments, result, realResult))
        Violation("library argument list", count);
    for (int32_t h : handles)
        libraryHandles_[size_t(h)] = {};
    libraryResult_ = result;
    libraryResultPc_ = pc_;
    PushInteger(int32_t(uint32_t(result)));
}
