/*
 * Turns the error values of the sync code into English text. sync_error_text is the outermost
 * step: it adds a prefix to the message of the simple kinds and hands Remote and Bundle errors to
 * the function for the nested record. sync_auth_error_text stands beside it and shares the bundle
 * texts. The functions only read their argument, and a kind whose nested record is absent gives an
 * empty string.
 */
#include "sync/sync_errors.h"

#include "common/outside_text.h"

namespace brelin {

namespace {

// With both revisions absent, the conflict text reads "expected none, found none".
std::string revision_or_none(const std::optional<std::string>& revision) {
  return revision ? outside_text_for_message(*revision) : "none";
}

}  // namespace

std::string sync_bundle_error_text(const SyncBundleError& error) {
  using Kind = SyncBundleError::Kind;
  // There is no default, so a compiler that checks enum switches can warn when a new kind gets no
  // case. The return after the switch serves values without a case.
  switch (error.kind) {
    case Kind::EmptyField:
      return error.field + " must not be empty";
    case Kind::MultiLineField:
      return error.field + " must fit on one line";
    case Kind::ControlCharacterField:
      return error.field + " must not contain control characters";
    case Kind::HashMismatch:
      return "sync bundle hash mismatch: declared " + error.declared + ", actual " + error.actual;
    case Kind::NoBundle:
      return "sync upload must include a content or study-history bundle";
    case Kind::ContentBundleHasReviewDatabase:
      return "content-only sync bundles must not include a review database";
    case Kind::StudyHistoryBundleLacksReviewDatabase:
      return "study-history sync bundles must include a review database";
  }
  return {};
}

std::string sync_remote_error_text(const SyncRemoteError& error) {
  // get_if gives null for the other alternative, so whatever is not a RevisionConflict gets the
  // owner text below; a third alternative would need its own branch before it.
  if (const auto* conflict = std::get_if<RevisionConflict>(&error)) {
    return "remote revision conflict: expected " + revision_or_none(conflict->expected_revision) +
           ", found " + revision_or_none(conflict->found_revision);
  }
  return "sync upload is not allowed for this owner";
}

std::string sync_auth_error_text(const SyncAuthError& error) {
  switch (error.kind) {
    case SyncAuthError::Kind::Field:
      return error.field ? sync_bundle_error_text(*error.field) : std::string();
    case SyncAuthError::Kind::WhitespaceInToken:
      return "sync auth bearer token must not contain whitespace";
  }
  return {};
}

std::string sync_error_text(const SyncError& error) {
  using Kind = SyncError::Kind;
  switch (error.kind) {
    case Kind::InvalidServerUrl:
      return "invalid sync server URL: " + error.message;
    case Kind::Connection:
      return "sync HTTP connection failed: " + error.message;
    case Kind::Request:
      return "sync HTTP request failed: " + error.message;
    case Kind::Protocol:
      return "sync HTTP protocol error: " + error.message;
    case Kind::Server:
      return "sync server error: " + error.message;
    case Kind::Remote:
      return error.remote ? sync_remote_error_text(*error.remote) : std::string();
    case Kind::Download:
      return error.forbidden ? "sync download is not allowed" : "remote deck was not found";
    case Kind::Delete:
      // The message is used only for a forbidden deletion; a missing deck reads the same as in the
      // Download case.
      if (!error.forbidden) return "remote deck was not found";
      return error.message.empty() ? "sync deletion is not allowed"
                                   : "sync deletion is not allowed: " + error.message;
    case Kind::Bundle:
      return error.bundle ? sync_bundle_error_text(*error.bundle) : std::string();
  }
  return {};
}

}  // namespace brelin
