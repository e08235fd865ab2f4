/*
 * Hands the type registry the enums, structs, asset and components of the camera code, pairing a
 * text name with each enumerator or member pointer. Value types come before the types whose fields
 * use them: two enums and the render texture ahead of Camera, the blend style and structs ahead of
 * CameraBrain. Running state, such as the brain's blend timer or a virtual camera's activation
 * sequence, is not listed.
 */
#include "camera/camera_types.h"

#include "assets/type_registry.h"
#include "camera/camera.h"
#include "camera/camera_brain.h"
#include "camera/camera_noise.h"
#include "camera/framing_transposer.h"
#include "camera/virtual_camera.h"

namespace eng {

// The compiler checks the member pointers but not the strings, so renaming a member and its
// pointer leaves the text name as it was.
void RegisterCameraTypes(TypeRegistry& reg) {
    reg.Enum<DepthTextureMode>("DepthTextureMode",
                               {{"None", DepthTextureMode::None}, {"Depth", DepthTextureMode::Depth}});
    reg.Enum<CameraClearFlags>("CameraClearFlags", {{"Skybox", CameraClearFlags::Skybox},
                                                    {"SolidColor", CameraClearFlags::SolidColor},
                                                    {"Depth", CameraClearFlags::Depth},
                                                    {"Nothing", CameraClearFlags::Nothing}});
    reg.Asset<RenderTexture>("RenderTexture")
        .Field("width", &RenderTexture::width)
        .Field("height", &RenderTexture::height);
    // With a CameraBrain on the same object, orthographic, fieldOfView and orthographicSize are
    // overwritten on each brain update that has a live virtual camera; the brain leaves the other
    // fields alone.
    reg.Component<Camera>("Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("depthTextureMode", &Camera::depthTextureMode)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("rect", &Camera::rect)
        .Field("targetTexture", &Camera::targetTexture);

    using Style = CameraBlendDefinition::Style;
    reg.Enum<Style>("CameraBlendStyle", {{"Cut", Style::Cut},
                                         {"EaseInOut", Style::EaseInOut},
                                         {"EaseIn", Style::EaseIn},
                                         {"EaseOut", Style::EaseOut},
                                         {"Linear", Style::Linear}});
    reg.Struct<CameraBlendDefinition>("CameraBlendDefinition")
        .Field("style", &CameraBlendDefinition::style)
        .Field("time", &CameraBlendDefinition::time);
    // The brain compares from and to with game object names, so renaming an object makes its entry
    // stop matching and the change falls back to a "*" entry or defaultBlend.
    reg.Struct<CameraCustomBlend>("CameraCustomBlend")
        .Field("from", &CameraCustomBlend::from)
        .Field("to", &CameraCustomBlend::to)
        .Field("style", &CameraCustomBlend::style)
        .Field("time", &CameraCustomBlend::time);
    // Order within customBlends matters only between entries of the same kind: an exact pair wins
    // even when it stands after a "*" entry.
    reg.Component<CameraBrain>("CameraBrain")
        .Field("defaultBlend", &CameraBrain::defaultBlend)
        .Field("customBlends", &CameraBrain::customBlends)
        .Field("ignoreTimeScale", &CameraBrain::ignoreTimeScale);
    reg.Component<VirtualCamera>("VirtualCamera")
        .Field("priority", &VirtualCamera::priority)
        .Field("follow", &VirtualCamera::follow)
        .Field("lookAt", &VirtualCamera::lookAt)
        .Field("fieldOfView", &VirtualCamera::fieldOfView)
        .Field("orthographicSize", &VirtualCamera::orthographicSize)
        .Field("orthographic", &VirtualCamera::orthographic)
        .Field("minAspect", &VirtualCamera::minAspect);
    // screenX and screenY are fractions of the view: 0.5 centres the target, and a screenX of 0.75
    // puts it halfway from the centre to the right edge.
    reg.Component<FramingTransposer>("FramingTransposer")
        .Field("xDamping", &FramingTransposer::xDamping)
        .Field("yDamping", &FramingTransposer::yDamping)
        .Field("zDamping", &FramingTransposer::zDamping)
        .Field("screenX", &FramingTransposer::screenX)
        .Field("screenY", &FramingTransposer::screenY)
        .Field("cameraDistance", &FramingTransposer::cameraDistance)
        .Field("trackedObjectOffset", &FramingTransposer::trackedObjectOffset);
    reg.Component<CameraNoise>("CameraNoise")
        .Field("amplitudeGain", &CameraNoise::amplitudeGain)
        .Field("frequencyGain", &CameraNoise::frequencyGain)
        .Field("positionAmplitude", &CameraNoise::positionAmplitude)
        .Field("rotationAmplitude", &CameraNoise::rotationAmplitude)
        .Field("frequency", &CameraNoise::frequency)
        .Field("seed", &CameraNoise::seed);
}

}  // namespace eng
