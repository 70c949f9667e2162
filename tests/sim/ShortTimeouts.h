#pragma once

#include <cstdlib>

// Read and calibration time-outs short enough for the failure paths to run
// in a moment; a value already in the environment is kept.
inline void UseShortTimeouts()
{
    setenv("CORDLET_READ_TIMEOUT_MS", "100", 0);
    setenv("FLOWGATE_CALIBRATION_TIMEOUT_MS", "300", 0);
}
