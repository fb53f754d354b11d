// The built-in families the runtime carries out itself; each returns false for a number
// that is not its own.
#pragma once
#include <cstdint>

class TScriptExecutor;

bool StringBuiltin(TScriptExecutor& x, uint16_t number);
bool NumericBuiltin(TScriptExecutor& x, uint16_t number);
bool FileBuiltin(TScriptExecutor& x, uint16_t number);
bool ProgramBuiltin(TScriptExecutor& x, uint16_t number);
