// Runs against the real Secret Service: start it through run_with_keyring.sh.
#include "credential_store_contract.h"
#include "settings/secret_service_store.h"

namespace brelin::testing {
namespace {

INSTANTIATE_TEST_SUITE_P(SecretService, CredentialStoreContract, ::testing::Values(CredentialStoreFactory([] {
                           return std::unique_ptr<CredentialStore>(new SecretServiceCredentialStore());
                         })));

}  // namespace
}  // namespace brelin::testing
