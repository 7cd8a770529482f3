#include "common/secret_text.h"

#include <string.h>

#include <utility>

namespace brelin {

namespace {

// Zeroes every byte the string owns, including the unused part of its buffer, then empties it.
void wipe_string(std::string& text) noexcept {
  explicit_bzero(text.data(), text.capacity());
  text.clear();
}

}  // namespace

SecretText::SecretText(std::string text) noexcept : text_(std::move(text)) { wipe_string(text); }

SecretText::~SecretText() { wipe(); }

SecretText::SecretText(const SecretText& other) : text_(other.text_) {}

SecretText& SecretText::operator=(const SecretText& other) {
  if (this != &other) {
    wipe();
    text_ = other.text_;
  }
  return *this;
}

SecretText::SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { other.wipe(); }

SecretText& SecretText::operator=(SecretText&& other) noexcept {
  if (this != &other) {
    wipe();
    text_ = std::move(other.text_);
    other.wipe();
  }
  return *this;
}

void SecretText::wipe() noexcept { wipe_string(text_); }

}  // namespace brelin
