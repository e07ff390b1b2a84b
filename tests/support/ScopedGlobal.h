#pragma once
// A global of the program's (a window pointer such as frmStartLot, which the program's bindings
// reach) pointed at a test's own object for one scope and cleared when the scope ends, also when
// an assertion leaves it early: the next test finds no pointer to an object that is gone.

namespace kvtest {

template <typename T>
class ScopedGlobal {
public:
    ScopedGlobal(T*& global, T* value) : global_(global) { global_ = value; }
    ~ScopedGlobal() { global_ = nullptr; }
    ScopedGlobal(const ScopedGlobal&) = delete;
    ScopedGlobal& operator=(const ScopedGlobal&) = delete;

private:
    T*& global_;
};

}  // namespace kvtest
