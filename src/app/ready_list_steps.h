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

}  // namespace brelin::ready_list
