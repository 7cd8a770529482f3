// Runs against the real Secret Service: start it through run_with_keyring.sh.
#include "settings/secret_service_store.h"
#include "credential_store_contract.h"

namespace brelin::test {
namespace {

INSTANTIATE_TEST_SUITE_P(SecretService, CredentialStoreContract, ::testing::Values(CredentialStoreFactory([] {
                           return std::unique_ptr<CredentialStore>(new SecretServiceCredentialStore());
                         })));

}  // namespace
}  // namespace brelin::test
