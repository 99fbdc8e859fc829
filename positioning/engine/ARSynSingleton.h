#pragma once
// The singleton base of plain classes: one instance, made when first asked for.
namespace pel {

template <class T>
class ARSynSingleton {
 public:
  static T& Instance() {
    static T instance;
    return instance;
  }
};

}  // namespace pel
