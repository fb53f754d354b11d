// The phonebook tests read titles, names and messages from the program's string table.
#include <gtest/gtest.h>

#include "platform/sys/resources.h"

extern const TResourceModule gZvwinResources;

namespace {
class TProgramStrings : public ::testing::Environment {
public:
    void SetUp() override { SetResourceModule(&gZvwinResources); }
    void TearDown() override { SetResourceModule(nullptr); }
};
[[maybe_unused]] ::testing::Environment* const gStrings =
    ::testing::AddGlobalTestEnvironment(new TProgramStrings);
} // namespace
