// A secret text (the sync bearer token): never printed, never logged, wiped from memory when destroyed.
//
// The type has no stream operator and no implicit conversion to text; `reveal()` hands out a view for
// the one place that must send the secret (an HTTP header or the credential store). Moving out of a
// secret leaves the source empty and wiped. Any thread may use its own instance.
#pragma once

#include <string>
#include <string_view>

namespace brelin {

class SecretText {
 public:
  SecretText() = default;
  // Takes over the text; the caller's copy is wiped when the argument was moved in.
  explicit SecretText(std::string text) noexcept;
  ~SecretText();

  SecretText(const SecretText& other);
  SecretText& operator=(const SecretText& other);
  SecretText(SecretText&& other) noexcept;
  SecretText& operator=(SecretText&& other) noexcept;

  // The secret itself; valid until this object changes or goes away.
  std::string_view reveal() const noexcept { return text_; }
  bool empty() const noexcept { return text_.empty(); }

  friend bool operator==(const SecretText& left, const SecretText& right) noexcept {
    return left.text_ == right.text_;
  }

 private:
  void wipe() noexcept;

  std::string text_;
};

}  // namespace brelin
