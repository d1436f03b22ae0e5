// Test hook of the log: closes the log file and clears the opened flag, so
// the next Log_Printf opens it again. Only tests call it.
#pragma once

void Log_ResetForTest();
