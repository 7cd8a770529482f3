// The Deck Properties text: the open deck's format version, sync identity, visibility, descriptive keys and
// voice settings as twelve "Label: value" rows. Pure; any thread.
#pragma once

#include <string>

#include "engine/deck_format.h"
#include "settings/language.h"

namespace brelin {

// Labels and fixed values translated, metadata values as stored, the translated "None" for an absent key;
// every row ends in a line feed.
std::string deck_metadata_table(Language language, const Deck& deck);

}  // namespace brelin
