// A procedural mesh drawn with its materials at the object's world matrix.
#pragma once
#include "renderdata/mesh.h"
#include "renderdata/renderer.h"

namespace eng {

class MeshRenderer : public Renderer {
public:
    MeshShape mesh;

    RendererKind kind() const override { return RendererKind::Mesh; }
    // World-space centre and half extents of the box around the mesh.
    void GetWorldBounds(vec3& center, vec3& halfExtents) const;
};

}  // namespace eng
