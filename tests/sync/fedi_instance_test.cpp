/*
 * Checks which federated instance names the sync login accepts, and the exact text it gives when
 * it refuses one. Two tables drive validate_oauth_instance: one maps user input to the normalised
 * https origin, the other maps bad input to its reason. Many rows sit just inside or just outside
 * a reserved address range, so a wrong prefix length shows up as a failing row. The last test
 * calls the address checks directly with raw bytes.
 */
#include "sync/fedi_instance.h"

#include <gtest/gtest.h>

#include <vector>

namespace brelin {
namespace {

TEST(ValidateOauthInstance, NormalisesPublicInstances) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"social.example", "https://social.example"},
      {"  https://social.example/  ", "https://social.example"},
      {"https://social.example:443", "https://social.example"},
      {"https://social.example:8443/", "https://social.example:8443"},
      {"Social.EXAMPLE", "https://social.example"},
      {"https://b\xc3\xbc"
       "cher.example",
       "https://xn--bcher-kva.example"},
      {"172.32.0.1", "https://172.32.0.1"},
      {"100.128.0.1", "https://100.128.0.1"},
      {"192.0.1.1", "https://192.0.1.1"},
      {"198.20.0.1", "https://198.20.0.1"},
      {"[2001:db9::1]", "https://[2001:db9::1]"},
      {"[::1.2.3.4]", "https://[::102:304]"},
      {"[::ffff:0:8.8.8.8]", "https://[::ffff:0:808:808]"},
      {"[64:ff9b::8.8.8.8]", "https://[64:ff9b::808:808]"},
      {"[2002:808:808::1]", "https://[2002:808:808::1]"},
      {"[64:ff9c::7f00:1]", "https://[64:ff9c::7f00:1]"},
      {"[2003:7f00:1::]", "https://[2003:7f00:1::]"},
  };
  for (const auto& [input, expected] : cases) {
    auto instance = validate_oauth_instance(input);
    // Stops here on a refusal, because the next line dereferences the result.
    ASSERT_TRUE(instance) << input << ": " << federated_oauth_error_text(instance.error());
    EXPECT_EQ(*instance, expected) << input;
  }
}

TEST(ValidateOauthInstance, RefusesWhatIsNotAPublicInstanceRoot) {
  const char* const kLine = "instance URL must be a single non-empty line";
  const char* const kHttps = "sync OAuth instances must use https";
  const char* const kUser = "instance URL must not contain user information";
  const char* const kLocal = "instance host must not be localhost";
  const char* const kAddress =
      "instance host must not be a private, loopback, link-local, or reserved IP address";
  const char* const kQuery = "instance URL must not contain a query string or fragment";
  const char* const kRoot = "instance URL must point at the instance root";
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"", kLine},
      {" \t ", kLine},
      {"social.example\nevil.example", kLine},
      {"http://social.example", kHttps},
      {"ftp://social.example", kHttps},
      {"https://me@social.example", kUser},
      {"https://:pw@social.example", kUser},
      {"https://social.example/about", kRoot},
      {"https://social.example/?", kQuery},
      {"https://social.example/#top", kQuery},
      {"https://social.example?x=1", kQuery},
      {"localhost", kLocal},
      {"LOCALHOST.", kLocal},
      {"a.localhost", kLocal},
      {"https://localhost:3000", kLocal},
      {"10.1.2.3", kAddress},
      {"127.1", kAddress},
      {"0x7f000001", kAddress},
      {"172.31.0.1", kAddress},
      {"100.64.0.1", kAddress},
      {"169.254.1.1", kAddress},
      {"0.0.0.0", kAddress},
      {"224.0.0.1", kAddress},
      {"255.255.255.255", kAddress},
      {"192.0.0.8", kAddress},
      {"192.0.2.1", kAddress},
      {"198.18.0.1", kAddress},
      {"198.51.100.1", kAddress},
      {"203.0.113.1", kAddress},
      {"[::1]", kAddress},
      {"[::]", kAddress},
      {"[fe80::1]", kAddress},
      {"[febf::1]", kAddress},
      {"[fd00::1]", kAddress},
      {"[ff02::1]", kAddress},
      {"[2001:db8::1]", kAddress},
      {"[::ffff:192.168.1.1]", kAddress},
      // IPv4 addresses inside IPv6 ones, and the old site-local range
      {"[::127.0.0.1]", kAddress},
      {"[::10.0.0.1]", kAddress},
      {"[::ffff:0:7f00:1]", kAddress},
      {"[::ffff:0:192.168.1.1]", kAddress},
      {"[64:ff9b::7f00:1]", kAddress},
      {"[64:ff9b::169.254.169.254]", kAddress},
      {"[2002:7f00:1::]", kAddress},
      {"[2002:a00:1:1::1]", kAddress},
      {"[fec0::1]", kAddress},
      {"[feff:ffff::1]", kAddress},
      {"https://h:99999", "invalid port number"},
  };
  for (const auto& [input, reason] : cases) {
    auto instance = validate_oauth_instance(input);
    // The message dereferences the result, which is fine here: gtest evaluates it just when the
    // assertion fails, and then a value is present.
    ASSERT_FALSE(instance) << input << " gave " << *instance;
    EXPECT_EQ(federated_oauth_error_text(instance.error()),
              std::string("invalid federated instance URL: ") + reason)
        << input;
  }
}

TEST(IsPublicIpAddress, JudgesMappedAddressesAsIpv4) {
  // Ten zero bytes, two 0xff bytes and then the IPv4 address make ::ffff:8.8.8.8.
  Ipv6Address mapped{};
  mapped[10] = mapped[11] = 0xff;
  mapped[12] = 8;
  mapped[13] = 8;
  mapped[14] = 8;
  mapped[15] = 8;
  EXPECT_TRUE(is_public_ip_address(mapped));
  mapped[12] = 10;
  EXPECT_FALSE(is_public_ip_address(mapped));
  EXPECT_TRUE(is_public_ip_address(Ipv4Address{8, 8, 4, 4}));
  EXPECT_FALSE(is_public_ipv4_address({172, 16, 0, 1}));
  EXPECT_TRUE(is_public_ipv4_address({172, 15, 255, 255}));
  EXPECT_TRUE(is_public_ipv4_address({223, 255, 255, 255}));
  EXPECT_TRUE(check_instance_host("social.example"));
}

}  // namespace
}  // namespace brelin
