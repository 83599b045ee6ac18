#pragma once
// Shared application state: one value per type, registered once, alive until the process ends.
#include <map>
#include <memory>
#include <typeindex>

namespace quenbry {

class StateRegistry {
 public:
  // Registers `value` under its type. A second registration of the same type is refused.
  template <typename T>
  bool manage(std::shared_ptr<T> value) {
    return values_.emplace(std::type_index(typeid(T)), std::move(value)).second;
  }

  template <typename T>
  T* try_get() const {
    auto it = values_.find(std::type_index(typeid(T)));
    return it == values_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

 private:
  std::map<std::type_index, std::shared_ptr<void>> values_;
};

}  // namespace quenbry
