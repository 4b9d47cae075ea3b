#pragma once
// The key-scaling handle builder lives with the engine's curve code.
#include "engine/KlsCurve.h"
