#define ZEN_GROUP_ISA baseline
#include "engine/VoiceGroupKernelBody.h"
