// The failures of sync requests and of the records they build, each with its fixed English text.
//
// The texts are not translated themselves; callers that show them put them into a translated message as
// its {error} value. Plain values; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace brelin {

// A record refused one of its fields or its bundles.
struct SyncBundleError {
  enum class Kind {
    EmptyField,
    MultiLineField,
    ControlCharacterField,
    HashMismatch,
    NoBundle,
    ContentBundleHasReviewDatabase,
    StudyHistoryBundleLacksReviewDatabase,
  };
  Kind kind;
  std::string field;     // EmptyField, MultiLineField, ControlCharacterField
  std::string declared;  // HashMismatch
  std::string actual;    // HashMismatch

  static SyncBundleError empty_field(std::string field) {
    return {Kind::EmptyField, std::move(field), {}, {}};
  }
  static SyncBundleError multi_line_field(std::string field) {
    return {Kind::MultiLineField, std::move(field), {}, {}};
  }
  static SyncBundleError control_character_field(std::string field) {
    return {Kind::ControlCharacterField, std::move(field), {}, {}};
  }
  static SyncBundleError hash_mismatch(std::string declared, std::string actual) {
    return {Kind::HashMismatch, {}, std::move(declared), std::move(actual)};
  }
  static SyncBundleError of(Kind kind) { return {kind, {}, {}, {}}; }

  friend bool operator==(const SyncBundleError&, const SyncBundleError&) = default;
};

std::string sync_bundle_error_text(const SyncBundleError& error);

// What the server refused about an upload.
struct RevisionConflict {
  std::optional<std::string> expected_revision;
  std::optional<std::string> found_revision;

  friend bool operator==(const RevisionConflict&, const RevisionConflict&) = default;
};
struct UploadNotAllowed {
  friend bool operator==(const UploadNotAllowed&, const UploadNotAllowed&) = default;
};
using SyncRemoteError = std::variant<RevisionConflict, UploadNotAllowed>;

// "remote revision conflict: expected {}, found {}" (an absent revision written "none"), or
// "sync upload is not allowed for this owner".
std::string sync_remote_error_text(const SyncRemoteError& error);

// The refusal of a login completion answer.
struct SyncAuthError {
  enum class Kind { Field, WhitespaceInToken };
  Kind kind;
  std::optional<SyncBundleError> field;  // Field

  friend bool operator==(const SyncAuthError&, const SyncAuthError&) = default;
};

std::string sync_auth_error_text(const SyncAuthError& error);

// The failure of any sync request.
struct SyncError {
  enum class Kind {
    InvalidServerUrl,
    Connection,
    Request,
    Protocol,
    Server,
    Remote,
    Download,
    Delete,
    Bundle
  };
  Kind kind;
  // InvalidServerUrl: the URL check's reason; Connection: the system's description; Request: the HTTP
  // client's description; Protocol and Server: the detail; Delete forbidden: the server's reason, if any.
  std::string message;
  bool forbidden = false;                   // Download, Delete: true for 403, false for 404
  std::optional<SyncRemoteError> remote{};  // Remote
  std::optional<SyncBundleError> bundle{};  // Bundle

  static SyncError invalid_server_url(std::string reason) {
    return {Kind::InvalidServerUrl, std::move(reason)};
  }
  static SyncError connection(std::string description) { return {Kind::Connection, std::move(description)}; }
  static SyncError request(std::string description) { return {Kind::Request, std::move(description)}; }
  static SyncError protocol(std::string detail) { return {Kind::Protocol, std::move(detail)}; }
  static SyncError server(std::string detail) { return {Kind::Server, std::move(detail)}; }
  static SyncError remote_refusal(SyncRemoteError error) {
    return {Kind::Remote, {}, false, std::move(error), std::nullopt};
  }
  static SyncError download(bool forbidden) { return {Kind::Download, {}, forbidden}; }
  static SyncError deletion(bool forbidden) { return {Kind::Delete, {}, forbidden}; }
  static SyncError bundle_refusal(SyncBundleError error) {
    return {Kind::Bundle, {}, false, std::nullopt, std::move(error)};
  }

  friend bool operator==(const SyncError&, const SyncError&) = default;
};

std::string sync_error_text(const SyncError& error);

}  // namespace brelin
