/*
 * Runs the credential store contract against InMemoryCredentialStore, with the factory building a
 * new store for each test.
 */
#include "credential_store_contract.h"

namespace brelin::test {
namespace {

INSTANTIATE_TEST_SUITE_P(InMemory, CredentialStoreContract, ::testing::Values(CredentialStoreFactory([] {
                           return std::unique_ptr<CredentialStore>(new InMemoryCredentialStore());
                         })));

}  // namespace
}  // namespace brelin::test
