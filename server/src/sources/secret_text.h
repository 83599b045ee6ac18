#pragma once
// A credential held in memory only. It has no stream operator and no implicit
// conversion, so it cannot slip into a log line or an error text by accident.
#include <string>

namespace sorvane {

class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(std::string value) : value_(std::move(value)) {}
  SecretText(const SecretText&) = default;
  SecretText& operator=(const SecretText&) = default;
  ~SecretText() { value_.assign(value_.size(), '\0'); }

  bool empty() const { return value_.empty(); }
  // Only where the secret is sent to the one peer meant to receive it.
  const std::string& reveal() const { return value_; }
  bool operator==(const SecretText& other) const { return value_ == other.value_; }

 private:
  std::string value_;
};

}  // namespace sorvane
