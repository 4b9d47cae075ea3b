#pragma once
#include <memory>

class Zentaril;

// Gives an instance its whole editor: a frame with every page, the bottom strip
// and the overlays registered, installed as the instance's layout. The result is
// the frame, which the instance keeps for its life.
std::shared_ptr<void> MakeZentarilEditor(Zentaril& plug);
