/*
 * Holds the length warning outside the dictionary template, so the header needs no logging
 * include; loading continues after it.
 */
#include "game/util/serialized_dictionary.h"

#include "core/log.h"

namespace menagerie::serialized_dictionary_detail {

void WarnLengthMismatch(size_t keys, size_t values) {
    eng::Log::Warningf("SerializedDictionary : {} keys but {} values; only the first {} pairs are loaded", keys, values,
                       std::min(keys, values));
}

}  // namespace menagerie::serialized_dictionary_detail
