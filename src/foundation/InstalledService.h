#pragma once

// One process-wide slot per service type, installed by the application or by a test.

#include <memory>
#include <utility>

template <typename T> class TInstalledService {
public:
  // The installed service; none until one is installed.
  static std::shared_ptr<T>& Slot() {
    static std::shared_ptr<T> service;
    return service;
  }
  static std::shared_ptr<T> Get() { return Slot(); }
  // Installs AService and returns the one it replaces.
  static std::shared_ptr<T> Set(std::shared_ptr<T> AService) {
    return std::exchange(Slot(), std::move(AService));
  }
};
