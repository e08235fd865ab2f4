// The world's designer-data check (run by `menagerie assets check` on every scene that holds a
// WorldManager): builds the scene's navigation mesh as the game would, barriers open, and walks
// from the first base-camp spot of the game to everything a player has to reach.
#pragma once
#include <string>
#include <vector>

namespace menagerie {

class WorldManager;

// One line per problem, naming the object: a spawn point, spot, barrier side, boss or cave door
// that cannot be walked to (zones whose ground does not join through a barrier's opening show
// as the far side of that barrier), a boss that stands in no zone, a barrier without its boss.
std::vector<std::string> CheckWorld(const WorldManager& manager);

}  // namespace menagerie
