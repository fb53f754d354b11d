/*
 * Supplies the string table that the tests install as the current resource module and take away
 * again. The module and its strings are static, so they outlive any test that uses them.
 */
#include "tests/app/app_test_strings.h"

#include "platform/sys/resources.h"

#include <string>

namespace {

// Both long strings must stay defined above kStrings: the table stores their c_str() pointers, and
// objects in one source file are initialised in order of definition. The 150 characters of
// kLongEvent exceed the log's limit of 127.
const std::string kLong(300, 'L');
const std::string kLongEvent = std::string(150, 'E');

const TResString kStrings[] = {
    {50, "TTY"},
    {52, "ANSI"},
    {225, "ASCII"},
    {226, "Xmodem"},
    {2000, "Exited ZevlinPro/Win"},
    {2001, "++ %s"},
    {2002, "++ Download failed"},
    {2003, "++ Upload failed"},
    {2004, "++ Skipped %s"},
    {2005, "++ File %s"},
    {2006, "++ Characters per second : %l"},
    {2007, "++ Effective percent     : %l"},
    {2008, "Connect to %s at %s"},
    {2009, "Manual connect"},
    {2010, "Disconnect"},
    {2011, "Total connect time %s"},
    {2012, kLongEvent.c_str()},
    {2013, "Echo %o, mark %c, count %d, 100%%"},
    {3000, "ON"},
    {3001, "OFF"},
    {4000, kLong.c_str()},
};

const TResourceModule kModule = {"apptest", kStrings, sizeof kStrings / sizeof kStrings[0],
                                 nullptr,   0,        nullptr,
                                 0,         nullptr,  0,
                                 nullptr,   0,        nullptr,
                                 0};

} // namespace

void UseAppTestStrings() {
    SetResourceModule(&kModule);
}
void DropAppTestStrings() {
    SetResourceModule(nullptr);
}
