// The shared cell of the application state.
#include "app/app_state.h"

#include <utility>

namespace brelin {

AppStateCell make_app_state_cell(AppState state) {
  return std::make_shared<SharedCell<AppState>>("the application state", std::move(state));
}

}  // namespace brelin
