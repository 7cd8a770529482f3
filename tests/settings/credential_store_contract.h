// The behaviour every credential store must show, written once and run against each store.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "settings/credential_store.h"

namespace brelin::test {

using CredentialStoreFactory = std::function<std::unique_ptr<CredentialStore>()>;

// Instantiate with INSTANTIATE_TEST_SUITE_P(<name>, CredentialStoreContract, ::testing::Values(factory)).
class CredentialStoreContract : public ::testing::TestWithParam<CredentialStoreFactory> {
 protected:
  void SetUp() override { store_ = GetParam()(); }
  CredentialStore& store() { return *store_; }

 private:
  std::unique_ptr<CredentialStore> store_;
};

}  // namespace brelin::test
