// Shader bodies; the version line and precision come from gl::BuildProgram.
#pragma once

namespace eng::shaders {

// Locations 2 to 10 hold per-instance data, with the model matrix passed as four columns. The
// separate normal matrix keeps normals right under uneven scaling; the fragment shader normalizes
// the result.
inline constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aAlbedo;
layout(location = 7) in vec4 aEmission;
layout(location = 8) in vec3 aNormal0;  // the instance's normal matrix, worked out once per instance
layout(location = 9) in vec3 aNormal1;
layout(location = 10) in vec3 aNormal2;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
out vec3 vNormal;
out vec4 vAlbedo;
out vec3 vEmission;
out vec3 vWorld;
out vec4 vShadow;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    vAlbedo = aAlbedo;
    vEmission = aEmission.rgb;
    vWorld = world.xyz;
    vShadow = uLightViewProjection * world;
    gl_Position = uViewProjection * world;
}
)";

// Lit averages four shadow lookups around the point and treats points outside the light's view as
// lit. The bias grows to four times its base as the surface turns edge-on to the light, against
// self-shadowing. A fully shadowed point at strength 0.6 keeps 0.4 of the sun; ambient is never
// shadowed. Emission is added after lighting, but fog still covers it. Fog is squared, so halfway
// through its range it is 0.25.
inline constexpr const char* kLitFragment = R"(
in vec3 vNormal;
in vec4 vAlbedo;
in vec3 vEmission;
in vec3 vWorld;
in vec4 vShadow;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform float uShadowEnabled;
uniform float uShadowTexel;
uniform float uShadowBias;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec4 fragColor;

float Lit(float ndl) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = uShadowBias * (1.0 + 3.0 * (1.0 - ndl));
    float r = uShadowTexel * 1.25;
    float s = texture(uShadowMap, vec3(p.xy + vec2(-r, -r), p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(r, -r), p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(-r, r), p.z - bias));
    s += texture(uShadowMap, vec3(p.xy + vec2(r, r), p.z - bias));
    return s * 0.25;
}

void main() {
    vec3 n = normalize(vNormal);
    float ndl = max(dot(n, uToLight), 0.0);
    float shadow = 1.0;
    if (uShadowEnabled > 0.5 && ndl > 0.0) shadow = mix(1.0, Lit(ndl), uShadowStrength);
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    vec3 c = vAlbedo.rgb * (ambient + uLightColor * ndl * shadow) + vEmission;
    float f = clamp((length(vWorld - uEye) - uFog.x) / max(uFog.y - uFog.x, 0.001), 0.0, 1.0);
    fragColor = vec4(mix(c, uFogColor, f * f), vAlbedo.a);
}
)";

// Uses the same locations as the lit shader for position and model matrix, leaving out the
// normals. Both must compute the light-space position alike, or the stored depths would not match
// the lookup.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
    gl_Position = uLightViewProjection * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

// Empty because the shadow pass needs only the depth, which is written without any output here.
inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// Three vertex numbers make one triangle, from -1, -1 to 3, -1 and -1, 3, that covers the whole
// screen without a vertex buffer. Its depth equals the far plane, so the depth test must accept
// equal values.
inline constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: only where nothing was drawn
}
)";

// Unprojects the pixel at the near and far planes, dividing by w, to get the view direction. The
// ground colour is reached in full once the direction's y falls to -1/6.
inline constexpr const char* kSkyFragment = R"(
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
    vec4 a = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float h = dir.y;
    vec3 c = h >= 0.0 ? mix(uHorizon, uZenith, pow(h, 0.55)) : mix(uHorizon, uGround, min(-h * 6.0, 1.0));
    fragColor = vec4(c, 1.0);
}
)";

// Positions go through a single matrix, so the caller decides which space the vertices are in.
inline constexpr const char* kUnlitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// The texture multiplies the vertex colour, so plain coloured shapes need a white texture bound.
inline constexpr const char* kUnlitFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

}  // namespace eng::shaders
