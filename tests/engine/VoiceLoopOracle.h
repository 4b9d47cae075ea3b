#pragma once
#include "engine/ZentarilVoice.h"

// The plain per-voice sample loop the group render is checked against; set
// as ZentarilDSP::renderAlone, it renders every voice one by one.
namespace voiceoracle
{
void RenderAlone(ZentarilVoice<double>& voice, iplug::sample** outputs, int nOutputs, int startIdx, int nFrames);
} // namespace voiceoracle
