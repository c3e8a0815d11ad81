#pragma once
// The whole binding to the Lua library, for code that uses much of it. No other
// folder calls the library itself.
#include "lua/api_types.h"
#include "lua/call_function.h"
#include "lua/chunks.h"
#include "lua/coroutines.h"
#include "lua/globals.h"
#include "lua/host_function.h"
#include "lua/inspect.h"
#include "lua/native_entry.h"
#include "lua/protected_calls.h"
#include "lua/push.h"
#include "lua/stack.h"
#include "lua/stack_value.h"
#include "lua/state.h"
#include "lua/tables.h"
#include "lua/type_codes.h"
#include "lua/upvalues.h"
