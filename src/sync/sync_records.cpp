#include "sync/sync_records.h"

#include <openssl/evp.h>

#include <new>

namespace brelin {

std::string sync_bundle_hash(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digest_length = 0;
  // One-shot digest over the whole buffer; EVP_Digest cannot fail for SHA-256 short of memory exhaustion.
  if (EVP_Digest(bytes.data(), bytes.size(), digest, &digest_length, EVP_sha256(), nullptr) != 1) {
    throw std::bad_alloc();
  }
  std::string text = "sha256:";
  for (unsigned int index = 0; index < digest_length; ++index) {
    text.push_back(kHex[digest[index] >> 4]);
    text.push_back(kHex[digest[index] & 0x0f]);
  }
  return text;
}

}  // namespace brelin
