/*
 * Carries out the two requests of a fediverse login at the sync server: the first yields a login
 * token and an authorization URL, the second trades a login token and an authorization code for an
 * access token. start_fedi_login has to come first, and its caller carries the login token to
 * complete_fedi_login, as nothing is stored here. Both send their inputs as headers with an empty
 * body, accept only status 201 and read named JSON fields from the answer. The start step also
 * holds the returned URL against the requested instance and a fixed set of OAuth parameters before
 * handing it out.
 */
#include "sync/fedi_login.h"

#include <utility>
#include <vector>

#include "common/secret_text.h"
#include "common/text.h"
#include "sync/fedi_instance.h"
#include "sync/sync_response_readers.h"

namespace brelin {

namespace {

constexpr std::uint16_t kCreated = 201;

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Passes a failed request through unchanged and turns every status but 201 into an HTTP status
// error, 200 included. Taking the result by value lets the response be moved into either helper.
Result<std::string, SyncError> created_text(Result<SyncResponse, SyncError> response) {
  if (!response) return Err{std::move(response.error())};
  if (response->status != kCreated) return Err{sync_http_status_error(std::move(*response))};
  return sync_response_text(std::move(*response));
}

// The one value of a required OAuth parameter, or the reason it is missing or repeated.
Result<std::string, std::string> single_parameter(const FormPairs& pairs, std::string_view name) {
  const FormPairs::value_type* found = nullptr;
  // The scan goes on after the first hit so that a repeat is noticed. Taking the first value would
  // accept "scope=read:accounts&scope=write", although a reader of the URL might use the second.
  for (const auto& pair : pairs) {
    if (pair.first != name) continue;
    if (found != nullptr) return Err{std::string("authorization URL repeats a required OAuth parameter")};
    found = &pair;
  }
  if (found == nullptr) return Err{std::string("authorization URL is missing a required OAuth parameter")};
  return found->second;
}

// Splits at runs of Unicode white space; blanks at the ends give no empty words. The views point
// into text, which must outlive them.
std::vector<std::string_view> white_space_words(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t offset = 0;
  std::size_t word_start = std::string_view::npos;
  // Runs one step past the last character, where space keeps its initial true and closes a word
  // that reaches the end. For "a b", offset 1 pushes "a" and offset 3, the size, pushes "b".
  while (offset <= text.size()) {
    bool space = true;
    std::size_t length = 1;
    if (offset < text.size()) {
      const DecodedChar c = decode_utf8_at(text, offset);
      // A byte sequence that is not valid UTF-8 counts as part of a word, so it cannot act as a
      // separator.
      space = c.valid && is_unicode_white_space(c.code_point);
      length = c.length;
    }
    if (space && word_start != std::string_view::npos) {
      words.push_back(text.substr(word_start, offset - word_start));
      word_start = std::string_view::npos;
    } else if (!space && word_start == std::string_view::npos) {
      word_start = offset;
    }
    offset += length;
  }
  return words;
}

// Gives the reason for the first parameter that fails, in the order of the table, or nothing when
// all pass. An absent query is treated like an empty one.
std::optional<std::string> unsafe_query_reason(const Url& authorization) {
  const FormPairs pairs = parse_form_urlencoded(authorization.query.value_or(""));
  // The lambdas capture nothing, so they convert to plain function pointers and each rule is one
  // row of data.
  const struct {
    const char* name;
    bool (*accepts)(const std::string&);
    const char* reason;
  } checks[] = {
      {"response_type", [](const std::string& value) { return value == "code"; },
       "authorization URL must request an OAuth code response"},
      {"redirect_uri", [](const std::string& value) { return value == "urn:ietf:wg:oauth:2.0:oob"; },
       "authorization URL must use Brelin's out-of-band redirect URI"},
      {"client_id", [](const std::string& value) { return !trim_white_space(value).empty(); },
       "authorization URL must contain a client_id"},
      {"scope",
       [](const std::string& value) {
         // Counting words lets blanks around the scope pass but refuses a second one:
         // "read:accounts write" gives two words.
         const auto words = white_space_words(value);
         return words.size() == 1 && words[0] == "read:accounts";
       },
       "authorization URL must request only read:accounts"},
  };
  for (const auto& check : checks) {
    // A missing or repeated parameter is reported with single_parameter's own reason; the row's
    // reason is for a value that is present but not accepted.
    auto value = single_parameter(pairs, check.name);
    if (!value) return value.error();
    if (!check.accepts(*value)) return std::string(check.reason);
  }
  return std::nullopt;
}

}  // namespace

// Returns the first reason to refuse the URL, or nothing when it passes. The instance must already
// be parsed from its normalised form, because the hosts are compared exactly.
std::optional<std::string> unsafe_authorization_url_reason(const Url& authorization, const Url& instance) {
  if (authorization.scheme != "https") return "authorization URL must use https";
  if (!authorization.username.empty() || !authorization.password.empty())
    return "authorization URL must not contain user information";
  // Comparing port_or_default makes a URL that spells out :443 equal to one without a port.
  if (authorization.host != instance.host || authorization.port_or_default() != instance.port_or_default())
    return "authorization URL must use the requested instance";
  if (authorization.path != "/oauth/authorize") return "authorization URL must point to /oauth/authorize";
  if (authorization.fragment) return "authorization URL must not contain a fragment";
  return unsafe_query_reason(authorization);
}

// Folds an auth error into the error type that both login steps return, keeping only its text.
SyncError auth_error_as_protocol_error(const SyncAuthError& error) {
  return SyncError::protocol(sync_auth_error_text(error));
}

Result<FediLoginStart, SyncError> start_fedi_login(const SyncRequestExecutor& executor,
                                                   const SyncClientConfig& config,
                                                   std::string_view instance) {
  const SyncHeaders headers = {{"X-Brelin-Fedi-Instance", std::string(instance)}};
  auto text =
      created_text(send_sync_request(executor, config, "POST", "/api/v1/auth/fedi/start", headers, ""));
  if (!text) return Err{std::move(text.error())};
  auto login_token = required_json_string_field(*text, "login_token");
  if (!login_token) return Err{std::move(login_token.error())};
  auto authorization_url = required_json_string_field(*text, "authorization_url");
  if (!authorization_url) return Err{std::move(authorization_url.error())};

  auto validated_instance = validate_oauth_instance(instance);
  if (!validated_instance)
    return Err{SyncError::protocol(federated_oauth_error_text(validated_instance.error()))};
  // The normalised text is parsed again because the comparison below needs host and port as
  // separate parts.
  auto instance_url = parse_url(*validated_instance);
  if (!instance_url) return Err{SyncError::protocol(instance_url.error().description)};
  auto authorization = parse_url(*authorization_url);
  if (!authorization)
    return Err{
        SyncError::protocol("sync server returned invalid OAuth URL: " + authorization.error().description)};
  // The URL reaches the caller only on the success path, so a refused one is never handed out to
  // be opened.
  if (auto reason = unsafe_authorization_url_reason(*authorization, *instance_url))
    return Err{SyncError::protocol("sync server returned unsafe OAuth authorization URL: " + *reason)};

  // The strings are moved only here, after the checks have finished with the URL text. Building
  // the result can still fail, and that is reported as a bundle refusal, not as a protocol error.
  auto start = new_fedi_login_start(std::move(*login_token), std::move(*authorization_url));
  if (!start) return Err{SyncError::bundle_refusal(std::move(start.error()))};
  return std::move(*start);
}

Result<FediLoginResult, SyncError> complete_fedi_login(const SyncRequestExecutor& executor,
                                                       const SyncClientConfig& config,
                                                       std::string_view login_token,
                                                       std::string_view authorization_code) {
  // The login token must be the one from the start step that led to this code, since the server
  // gets nothing else that links the two requests.
  const SyncHeaders headers = {{"X-Brelin-Login-Token", std::string(login_token)},
                               {"X-Brelin-Authorization-Code", std::string(authorization_code)}};
  auto text =
      created_text(send_sync_request(executor, config, "POST", "/api/v1/auth/fedi/complete", headers, ""));
  if (!text) return Err{std::move(text.error())};
  // The answer holds the bearer token; keep it where it is wiped afterwards.
  const SecretText answer(std::move(*text));
  auto token_type = required_json_string_field(answer.reveal(), "token_type");
  if (!token_type) return Err{std::move(token_type.error())};
  // The comparison is case-sensitive, so "bearer" is refused. It comes before access_token is
  // read, so a token of another type is never taken out of the answer.
  if (*token_type != "Bearer")
    return Err{SyncError::protocol("server returned unsupported sync auth token type " + *token_type)};
  auto owner_identity = required_json_string_field(answer.reveal(), "owner_identity");
  if (!owner_identity) return Err{std::move(owner_identity.error())};
  auto access_token = required_json_string_field(answer.reveal(), "access_token");
  if (!access_token) return Err{std::move(access_token.error())};
  auto result = new_fedi_login_result(std::move(*access_token), std::move(*owner_identity));
  // The failure here is a SyncAuthError, unlike that of new_fedi_login_start, and has to be
  // converted before it can be returned.
  if (!result) return Err{auth_error_as_protocol_error(result.error())};
  return std::move(*result);
}

}  // namespace brelin
