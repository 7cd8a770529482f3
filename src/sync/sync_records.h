// Bundle hashes: how sync names the exact bytes of an uploaded or downloaded bundle.
#pragma once

#include <string>
#include <string_view>

namespace brelin {

// "sha256:" and the 64 lower-case hexadecimal digits of the SHA-256 digest of `bytes`, in one pass.
std::string sync_bundle_hash(std::string_view bytes);

}  // namespace brelin
