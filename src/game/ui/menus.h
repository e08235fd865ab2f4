// The top-level menus and panels the game flow shows and hides. Each is a scene object whose
// Display / Hide activate and deactivate it; their buttons and contents come with the menus.
#pragma once
#include "game/core/ov_behaviour.h"

namespace menagerie {

class MenuGame : public OVBehaviour {};
class MenuHome : public OVBehaviour {};
class MenuLose : public OVBehaviour {};
class MenuWin : public OVBehaviour {};
class MenuHavreBag : public OVBehaviour {};
class MenuFront : public OVBehaviour {};
class NewMonPopup : public OVBehaviour {};

}  // namespace menagerie
