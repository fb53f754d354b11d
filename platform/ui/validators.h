// Validators of the class library: attached to an edit, they refuse characters that cannot
// be typed, check the whole text when the dialog closes with OK, and may transfer a value
// other than the text (a number for a range validator with its transfer option).
#pragma once
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/controls.h"

class TWindow;

enum : uint16_t {
    voFill = 0x0001,     // the picture validator fills in literal characters as they come
    voTransfer = 0x0002, // the validator transfers its own value
    voOnAppend = 0x0004, // input is checked only when typed at the end
};

// A set of byte values, written like "0-9A-Fa-f" (a '-' between two characters is a range).
class TCharSet {
public:
    TCharSet() = default;
    explicit TCharSet(std::string_view spec);
    bool Has(unsigned char c) const { return bits_[c]; }
    TCharSet& operator+=(std::string_view spec);

private:
    std::bitset<256> bits_;
};

class TValidator {
public:
    TValidator() = default;
    virtual ~TValidator() = default;

    // Whether text typed so far can still become valid.
    virtual bool IsValidInput(std::string& text, bool suppressFill);
    // Whether the complete text is valid.
    virtual bool IsValid(const char* text);
    // Reports the validator's error to the user over the owner.
    virtual void Error(TWindow* owner);
    // With voTransfer: moves the value between the text and the buffer; returns its size
    // (0 when the validator moves no value of its own and the text is transferred).
    virtual unsigned Transfer(std::string& text, void* buffer, TTransferDirection direction);

    // Checks the text and reports the error; true when valid.
    bool Valid(const char* text, TWindow* owner);

    void SetOption(uint16_t option) { options_ |= option; }
    void UnsetOption(uint16_t option) { options_ &= uint16_t(~option); }
    bool HasOption(uint16_t option) const { return (options_ & option) != 0; }

protected:
    uint16_t options_ = 0;
};

// Accepts only the characters of a set.
class TFilterValidator : public TValidator {
public:
    explicit TFilterValidator(const TCharSet& validChars) : validChars_(validChars) {}
    bool IsValidInput(std::string& text, bool suppressFill) override;
    bool IsValid(const char* text) override;
    void Error(TWindow* owner) override;

protected:
    TCharSet validChars_;
};

// A whole number within limits; with voTransfer it transfers the number as a 32-bit
// signed integer.
class TRangeValidator : public TFilterValidator {
public:
    TRangeValidator(int32_t min, int32_t max);
    bool IsValid(const char* text) override;
    void Error(TWindow* owner) override;
    unsigned Transfer(std::string& text, void* buffer, TTransferDirection direction) override;
    int32_t GetMin() const { return min_; }
    int32_t GetMax() const { return max_; }

private:
    int32_t min_, max_;
};

// A picture of the text: # a digit, ? a letter, & a letter made upper case, ! any
// character made upper case, @ any character, ; the next character as it stands, * a
// repetition (*3# three digits, *# any number), [ ] an optional part, { } a group,
// commas between alternatives; every other character stands for itself.
class TPXPictureValidator : public TValidator {
public:
    enum TPicResult { prComplete, prIncomplete, prEmpty, prError, prSyntax, prAmbiguous };
    explicit TPXPictureValidator(std::string_view picture, bool autoFill = false);
    bool IsValidInput(std::string& text, bool suppressFill) override;
    bool IsValid(const char* text) override;
    void Error(TWindow* owner) override;
    // Matches the text against the picture; with autoFill, literals that follow are
    // appended to the text.
    TPicResult Picture(std::string& text, bool autoFill);
    bool SyntaxOk() const;

private:
    std::string pic_;
};

// How validators report their errors (the program shows its own message box); by default
// a plain message box of the host.
using TValidatorErrorProc = void (*)(TWindow* owner, const std::string& message);
void SetValidatorErrorProc(TValidatorErrorProc proc);
void ReportValidatorError(TWindow* owner, const std::string& message);
