/*
 * Turns a path into the text that identifies it, hashes text to 64 bits with OpenSSL's SipHash,
 * and prints such a hash at a fixed width. It also tests whether text fits a tab-separated index
 * line and creates the backups folder. Folder creation hands its failure back to the caller,
 * whereas hashing has no error result, so a failing crypto call ends the process.
 */
#include "backups/backup_keys.h"

#include <openssl/evp.h>
#include <openssl/params.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/canonical_path.h"

namespace brelin {

namespace {

// One deleter serves both smart pointers below: the pointer type selects the matching OpenSSL free
// function.
struct MacDeleter {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

[[noreturn]] void crypto_library_broken() {
  std::fputs("brelin: the crypto library offers no SipHash\n", stderr);
  std::abort();
}

}  // namespace

std::string canonical_path_text(const std::filesystem::path& path) {
  auto resolved = resolve_canonical_path(path);
  return path_display_text(resolved ? *resolved : path);
}

std::uint64_t path_text_hash(std::string_view text) {
  std::unique_ptr<EVP_MAC, MacDeleter> mac(EVP_MAC_fetch(nullptr, "SIPHASH", nullptr));
  if (!mac) crypto_library_broken();
  std::unique_ptr<EVP_MAC_CTX, MacDeleter> context(EVP_MAC_CTX_new(mac.get()));
  if (!context) crypto_library_broken();
  const std::array<unsigned char, 16> key{};
  // The parameter array stores the addresses of these three variables, not their values, so they
  // must outlive the EVP_MAC_init call.
  std::size_t digest_size = 8;
  unsigned int compression_rounds = 1;
  unsigned int finalization_rounds = 3;
  const OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_size_t("size", &digest_size),
      OSSL_PARAM_construct_uint("c-rounds", &compression_rounds),
      OSSL_PARAM_construct_uint("d-rounds", &finalization_rounds),
      OSSL_PARAM_construct_end(),
  };
  const unsigned char terminator = 0xFF;
  std::array<unsigned char, 8> digest{};
  std::size_t length = 0;
  if (EVP_MAC_init(context.get(), key.data(), key.size(), parameters) != 1 ||
      EVP_MAC_update(context.get(), reinterpret_cast<const unsigned char*>(text.data()), text.size()) != 1 ||
      EVP_MAC_update(context.get(), &terminator, 1) != 1 ||
      EVP_MAC_final(context.get(), digest.data(), &length, digest.size()) != 1 || length != digest.size()) {
    crypto_library_broken();
  }
  std::uint64_t hash = 0;  // the digest is the little-endian form of the 64-bit result
  // Going from the last byte to the first leaves digest[0] in the lowest eight bits: the bytes 01
  // 02 00 00 00 00 00 00 give 0x0201 on a machine of either byte order.
  for (auto byte = digest.rbegin(); byte != digest.rend(); ++byte) hash = (hash << 8) | *byte;
  return hash;
}

void ready_path_text_hash() { (void)path_text_hash({}); }

std::string hash_hex16(std::uint64_t hash) {
  // Sixteen digits and the closing NUL; 255 becomes 00000000000000ff.
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
  return digits;
}

bool fits_in_index_line(std::string_view text) {
  return text.find_first_of("\r\n\t") == std::string_view::npos;
}

Result<void, FileOpError> create_backup_folder(const std::filesystem::path& folder, FileSystem& fs) {
  auto created = fs.create_folders(folder);
  if (!created)
    return Err{io_error_with_context("could not create backup directory", folder, created.error())};
  return Ok{};
}

}  // namespace brelin
