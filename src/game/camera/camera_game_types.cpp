/*
 * Registers the game's camera components and the CamType enum, so that designer data can name them
 * and fill in their references and switches. The entries for Cam include private members, which
 * this function reaches as a friend of the class.
 */
#include "game/camera/camera_game_types.h"

#include "assets/type_registry.h"
#include "camera/camera.h"
#include "camera/camera_brain.h"
#include "camera/camera_noise.h"
#include "camera/framing_transposer.h"
#include "camera/virtual_camera.h"
#include "game/camera/cam.h"
#include "game/camera/camera_helpers.h"
#include "renderdata/light.h"

namespace menagerie {

void RegisterGameCameraTypes(eng::TypeRegistry& reg) {
    // The strings repeat what ToString returns for each type, so data and log lines use the same
    // names; a new type needs a row in both and an entry in kCamTypes.
    reg.Enum<CamType>("CamType", {{"Explo", CamType::Explo},
                                  {"Merge", CamType::Merge},
                                  {"TransitionToHavreBag", CamType::TransitionToHavreBag},
                                  {"FreeToMove", CamType::FreeToMove}});
    // The shake's timers and the brain and noise found at run time are not designer data.
    reg.Component<Cam>("Cam")
        .Base<OVBehaviour>()
        .Field("ovCamera", &Cam::ovCamera)
        .Field("ovCameraUI", &Cam::ovCameraUI)
        .Field("vcamExploration", &Cam::vcamExploration)
        .Field("vcamMerge", &Cam::vcamMerge)
        .Field("vcamTransiToHavreBag", &Cam::vcamTransiToHavreBag)
        .Field("vcamFreeToMove", &Cam::vcamFreeToMove)
        .Field("_baseDamping", &Cam::_baseDamping)
        .Field("_framingTransposer", &Cam::_framingTransposer)
        .Field("ovCameraWorldUI", &Cam::ovCameraWorldUI);
    // Registered with no entries of its own, so it can be placed on an object but has nothing of
    // its own to set.
    reg.Component<WorldCamFront>("WorldCamFront").Base<OVBehaviour>();
    // The two flags are independent, so the four combinations can each be chosen in data.
    reg.Component<FaceCamera>("FaceCamera")
        .Base<OVBehaviour>()
        .Field("flattened", &FaceCamera::flattened)
        .Field("inverted", &FaceCamera::inverted);
    reg.Component<CanvasCamUISetter>("CanvasCamUISetter").Base<OVBehaviour>();
    reg.Component<YRotationToChild>("YRotationToChild").Base<OVBehaviour>();
    reg.Component<LightRotation>("LightRotation")
        .Base<OVBehaviour>()
        .Field("light1", &LightRotation::light1)
        .Field("light2", &LightRotation::light2);
    reg.Component<DepthTextureEnable>("DepthTextureEnable")
        .Base<OVBehaviour>()
        .Field("mainCam", &DepthTextureEnable::mainCam);
    // The string keeps the capital S of the member.
    reg.Component<Rotator>("Rotator").Base<OVBehaviour>().Field("Speed", &Rotator::Speed);
}

}  // namespace menagerie
