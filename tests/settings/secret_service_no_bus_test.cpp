// The real Secret Service store on a machine without a session bus: a sync login cannot be kept, and the
// error names the missing keyring instead of the settings file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "settings/app_config.h"
#include "settings/secret_service_store.h"
#include "test_support/temp_dir.h"

namespace brelin::test {
namespace {

class NoSessionBusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GLib finds a session bus through these three; without any of them there is none to reach.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    ::unsetenv("DISPLAY");
    ::setenv("XDG_RUNTIME_DIR", runtime_.path().c_str(), 1);
  }

  TempDir runtime_;
  TempDir program_;
  SecretServiceCredentialStore store_;
};

TEST_F(NoSessionBusTest, TheStoreSaysThatThereIsNoKeyring) {
  const CredentialKey key{(program_ / "brelin.ini").string(), "https://sync.example.test/"};
  auto stored = store_.store_token(key, SecretText("token-1"));
  ASSERT_FALSE(stored);
  EXPECT_EQ(stored.error().kind, CredentialStoreError::Kind::NoKeyring) << stored.error().description;
  auto read = store_.read_token(key);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, CredentialStoreError::Kind::NoKeyring);
}

TEST_F(NoSessionBusTest, ALoginIsRefusedWithTheMissingKeyringAsItsCauseInEveryLanguage) {
  const struct {
    Language language;
    const char* text;
  } rows[] = {
      {Language::English,
       "No keyring is available to keep the sync login.\n\nThe requested change was not saved. Start a "
       "Secret Service keyring, such as GNOME Keyring or the one in KeePassXC, and try again."},
      {Language::Spanish,
       "No hay ningún llavero disponible para guardar el inicio de sesión de sincronización.\n\nEl cambio "
       "solicitado no se guardó. Inicia un llavero de Secret Service, como GNOME Keyring o el de KeePassXC, "
       "y vuelve a intentarlo."},
      {Language::Galician,
       "Non hai ningún chaveiro dispoñible para gardar o inicio de sesión da sincronización.\n\nO cambio "
       "solicitado non se gardou. Inicia un chaveiro de Secret Service, como GNOME Keyring ou o de "
       "KeePassXC, e téntao de novo."},
  };
  const SettingsStorage storage(program_ / "brelin.ini", store_);
  for (const auto& row : rows) {
    auto saved = save_sync_login(storage, "https://sync.example.test/", "@ana@social.example",
                                 SecretText("token-1"), row.language);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().kind, SettingsError::Kind::NoKeyring);
    EXPECT_EQ(settings_error_text(saved.error()), row.text);
  }
  EXPECT_FALSE(std::filesystem::exists(program_ / "brelin.ini")) << "nothing is written without the login";
}

}  // namespace
}  // namespace brelin::test
