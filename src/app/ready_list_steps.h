// Steps of the card list model shared by its sources (filters, sort orders). Internal to src/app.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/ready_filters.h"
#include "engine/study_item.h"

namespace brelin::ready_list {

// A search text prepared once for a whole list: trimmed and lower-cased, so each item costs only the
// lower-casing of its own sides.
class SearchText {
 public:
  explicit SearchText(std::string_view text);
  // As item_matches_text_filter with the text given to the constructor.
  bool matches(const StudyItem& item) const;

 private:
  std::string lowered_;
};

// The context of one list computation, built in the fixed order: duplicate prompts, duplicate responses,
// then the statistics. With `only`, the sets that filter does not read stay empty, which changes nothing it
// decides and spares the list the work.
ReadyFilterContext build_ready_filter_context(std::span<const StudyItem> items,
                                              const ReadyFilterInputs& inputs,
                                              std::optional<ReadyCardFilter> only = std::nullopt);

}  // namespace brelin::ready_list
