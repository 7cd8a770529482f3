// Cards for fixtures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "engine/deck_format.h"

namespace brelin::test {

// A card as the deck file holds it; without an id it is a card written without a number.
inline Datum card(std::string prompt, std::string response, std::optional<std::uint64_t> id = std::nullopt,
                  bool non_reversible = false) {
  return Datum{.id = id,
               .prompt = std::move(prompt),
               .response = std::move(response),
               .non_reversible = non_reversible};
}

}  // namespace brelin::test
