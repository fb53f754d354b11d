/*
 * Checks validators for number ranges, character sets and pictures by calling them directly, with
 * a null window where one is asked for. IsValidInput and Picture work on a string they may
 * rewrite, so the tests hand them named variables; IsValid judges a finished text, and Valid also
 * reports a refusal. The reports outlive a validator until TakeValidatorErrors collects them, so
 * tests that count them empty the list first.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ui/validators.h"
#include "tests/platform/ui/dialog_test_support.h"

TEST(RangeValidator, AcceptsNumbersWithinItsLimitsOnly) {
    TRangeValidator v(0, 1024);
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {{"0", true}, {"1024", true}, {"1025", false},          {"-1", false},
                 {"", false}, {"12a", false}, {"99999999999999", false}};
    // "12a" must fail although it starts with a number in range, and 99999999999999 because it is
    // too large for 32 bits.
    for (const Case& c : cases)
        EXPECT_EQ(v.IsValid(c.text), c.valid) << c.text;
    TRangeValidator negative(-10, 10);
    EXPECT_TRUE(negative.IsValid("-10"));
    EXPECT_FALSE(negative.IsValid("-11"));
}

TEST(RangeValidator, RefusesCharactersThatAreNoDigitsWhileTyping) {
    TRangeValidator v(0, 255);
    std::string ok = "12", bad = "1x", minus = "-3";
    EXPECT_TRUE(v.IsValidInput(ok, false));
    EXPECT_FALSE(v.IsValidInput(bad, false));
    EXPECT_FALSE(v.IsValidInput(minus, false)); // no minus when the limits are not negative
}

TEST(RangeValidator, TransfersTheNumberWithItsOption) {
    TRangeValidator v(0, 1000);
    std::string text = "750";
    // Starts outside the limits, so a transferred 750 cannot be mistaken for the initial value.
    int32_t value = -1;
    EXPECT_EQ(v.Transfer(text, &value, tdGetData), 0u) << "no transfer without the option";
    v.SetOption(voTransfer);
    // The result is the number of bytes transferred, 4 for an int32_t.
    EXPECT_EQ(v.Transfer(text, &value, tdGetData), 4u);
    EXPECT_EQ(value, 750);
    value = 42;
    EXPECT_EQ(v.Transfer(text, &value, tdSetData), 4u);
    EXPECT_EQ(text, "42");
    // Asking for the size needs no data, so the pointer may be null.
    EXPECT_EQ(v.Transfer(text, nullptr, tdSizeData), 4u);
}

TEST(RangeValidator, ReportsItsLimits) {
    TakeValidatorErrors();
    TRangeValidator v(0, 31);
    EXPECT_FALSE(v.Valid("32", nullptr));
    EXPECT_TRUE(v.Valid("31", nullptr));
    const auto errors = TakeValidatorErrors();
    // One report for two calls: the accepted 31 must add none.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "Value is not in the range 0 to 31.");
}

TEST(FilterValidator, AcceptsOnlyItsCharacters) {
    TFilterValidator v(TCharSet("A-Fa-f0-9"));
    EXPECT_TRUE(v.IsValid("DeadBeef09"));
    EXPECT_FALSE(v.IsValid("xyz"));
    TakeValidatorErrors();
    EXPECT_FALSE(v.Valid("g", nullptr));
    EXPECT_EQ(TakeValidatorErrors().size(), 1u);
}

TEST(PictureValidator, MatchesPictures) {
    struct Case {
        const char* picture;
        const char* text;
        TPXPictureValidator::TPicResult result;
    } cases[] = {
        {"###-####", "555-1234", TPXPictureValidator::prComplete},
        {"###-####", "555-12", TPXPictureValidator::prIncomplete},
        {"###-####", "55a", TPXPictureValidator::prError},
        {"*#", "123456", TPXPictureValidator::prComplete},
        {"*3#", "1234", TPXPictureValidator::prError},
        {"[(###) ]###-####", "555-1234", TPXPictureValidator::prComplete},
        {"[(###) ]###-####", "(02) ", TPXPictureValidator::prError},
        {"{Yes,No}", "No", TPXPictureValidator::prComplete},
        {"{Yes,No}", "Ye", TPXPictureValidator::prIncomplete},
        {"&&", "ab", TPXPictureValidator::prComplete},
        {";*#", "*5", TPXPictureValidator::prComplete},
        {"{##", "12", TPXPictureValidator::prSyntax},
    };
    // In "*3#" the star repeats the digit three times, so the 4 of "1234" is an error. In ";*#"
    // the semicolon makes the star a literal, and "{##" never closes its group.
    for (const Case& c : cases) {
        TPXPictureValidator v(c.picture);
        std::string text = c.text;
        EXPECT_EQ(v.Picture(text, false), c.result) << c.picture << " / " << c.text;
    }
}

TEST(PictureValidator, ChangesCaseAndFillsLiterals) {
    TPXPictureValidator upper("&&##");
    std::string text = "ab12";
    EXPECT_EQ(upper.Picture(text, false), TPXPictureValidator::prComplete);
    EXPECT_EQ(text, "AB12");

    TPXPictureValidator phone("###-####", true);
    std::string typed = "555";
    EXPECT_TRUE(phone.IsValidInput(typed, false));
    // Three digits reach the literal dash, which is filled in at once.
    EXPECT_EQ(typed, "555-");
    // Acceptable while typing, but not as a finished text: four digits are still due.
    EXPECT_FALSE(phone.IsValid("555-"));
    EXPECT_TRUE(phone.IsValid("555-0000"));
    TakeValidatorErrors();
    EXPECT_FALSE(phone.Valid("5", nullptr));
    const auto errors = TakeValidatorErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("###-####"), std::string::npos);
}
