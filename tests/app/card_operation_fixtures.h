// The deck fixture of the card-operation tests: a deck opened without numbered backups.
#pragma once

#include <string_view>

#include "app/app_fixtures.h"
#include "test_support/expect_ok.h"

namespace brelin::test {

class CardOperationTest : public AppStateTest {
 protected:
  AppState opened_deck(std::string_view text) {
    write_deck(text);
    SettingsSection settings;
    settings.deck_backup_policy = DeckBackupPolicy::None;
    return opened(settings);
  }
};

}  // namespace brelin::test
