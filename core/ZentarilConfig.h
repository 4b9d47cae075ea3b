#pragma once
#include "framework/plug/IPlugConfig.h"

// The framework configuration handed to the plug-in base.
iplug::Config MakeZentarilConfig();
