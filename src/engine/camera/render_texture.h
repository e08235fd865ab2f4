// A picture a camera draws into instead of the screen, for an interface image to show (the
// minimap). A data asset: the camera and the image name the same file, so they share it. The
// renderer keeps the GPU side, made on first use.
#pragma once
#include "assets/handles.h"

namespace eng {

class RenderTexture : public DataAsset {
public:
    int width = 256;   // [Units: px] [Limit: 1..4096]
    int height = 256;  // [Units: px] [Limit: 1..4096]
};

}  // namespace eng
