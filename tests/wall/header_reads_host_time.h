#pragma once
// A shell header whose inline code asks the host for the time.
inline long Now() { return static_cast<long>(time(nullptr)); }
