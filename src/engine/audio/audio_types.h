// Designer fields of the audio module: sources, and clips named by their file under assets/.
#pragma once

namespace eng {
class TypeRegistry;
void RegisterAudioTypes(TypeRegistry& reg);
}  // namespace eng
